// Xlib and MIT-SHM (libXext), loaded when a program first opens an X
// display: a headless program never maps them, nor the five libraries they
// bring, and starts the faster for it. Calls go through x11(), e.g.
// x11().XOpenDisplay(name).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

namespace os2::drivers {

// clang-format off: one call a line
#define OS2_X11_CALLS(CALL)       \
  CALL(XAllocClassHint)           \
  CALL(XAllocSizeHints)           \
  CALL(XBell)                     \
  CALL(XChangeProperty)           \
  CALL(XCloseDisplay)             \
  CALL(XCreateBitmapFromData)     \
  CALL(XCreateColormap)           \
  CALL(XCreateFontCursor)         \
  CALL(XCreateGC)                 \
  CALL(XCreateImage)              \
  CALL(XCreatePixmapCursor)       \
  CALL(XCreateWindow)             \
  CALL(XDefineCursor)             \
  CALL(XDestroyWindow)            \
  CALL(XDisplayName)              \
  CALL(XFlush)                    \
  CALL(XFree)                     \
  CALL(XFreeCursor)               \
  CALL(XFreeGC)                   \
  CALL(XFreePixmap)               \
  CALL(XGetErrorText)             \
  CALL(XInternAtom)               \
  CALL(XLookupString)             \
  CALL(XMapWindow)                \
  CALL(XMatchVisualInfo)          \
  CALL(XNextEvent)                \
  CALL(XOpenDisplay)              \
  CALL(XPending)                  \
  CALL(XPutImage)                 \
  CALL(XQLength)                  \
  CALL(XSetErrorHandler)          \
  CALL(XSetIOErrorHandler)        \
  CALL(XSetInputFocus)            \
  CALL(XSetWMProperties)          \
  CALL(XSetWMProtocols)           \
  CALL(XStringListToTextProperty) \
  CALL(XSync)
// clang-format on
// clang-format off: one call a line
#define OS2_XEXT_CALLS(CALL) \
  CALL(XShmAttach)           \
  CALL(XShmCreateImage)      \
  CALL(XShmDetach)           \
  CALL(XShmPutImage)         \
  CALL(XShmQueryExtension)
// clang-format on

struct X11Calls {
#define OS2_X11_POINTER(name) decltype(&::name) name = nullptr;
  OS2_X11_CALLS(OS2_X11_POINTER)
  OS2_XEXT_CALLS(OS2_X11_POINTER)
#undef OS2_X11_POINTER
};

// Loads the libraries once; false, with the loader's reason, when either
// or any of the calls is missing.
bool loadX11(std::string* error);

// The calls; only after loadX11 succeeded.
const X11Calls& x11();

}  // namespace os2::drivers
