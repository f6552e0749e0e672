# The X11 driver: Xlib, and libXext for shared memory images (MIT-SHM).
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xext)
  message(FATAL_ERROR "the X11 driver needs libXext (Debian: libxext-dev)")
endif()
set(OS2_DRIVER_LIBS X11::X11 X11::Xext)
