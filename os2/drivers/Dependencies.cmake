# The X11 driver: Xlib, and libXext for shared memory images (MIT-SHM).
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xext)
  message(FATAL_ERROR "the X11 driver needs libXext (Debian: libxext-dev)")
endif()
# Only their headers: the driver loads the libraries when it opens a display
# (x11_library.h), so that headless programs start without them.
add_library(os2_x11_headers INTERFACE)
target_include_directories(os2_x11_headers INTERFACE ${X11_INCLUDE_DIR} ${X11_Xext_INCLUDE_PATH})
set(OS2_DRIVER_LIBS os2_x11_headers ${CMAKE_DL_LIBS})
