/*
 * Loads the two X libraries at run time and fills one shared table of function pointers, which
 * x11() hands out. A load that fails leaves its reason in a string that loadX11 copies for the
 * caller.
 */
#include "os2/drivers/x11_library.h"

#include <dlfcn.h>

#include <mutex>

namespace os2::drivers {
namespace {

X11Calls calls;
bool loaded = false;
std::string failure;

// RTLD_GLOBAL: libXext finds Xlib's symbols as its own link to it would.
void* open(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_GLOBAL); }

bool load() {
  void* xlib = open("libX11.so.6");
  // Not tried when libX11 failed, so that dlerror below still tells of the first failure.
  void* xext = xlib ? open("libXext.so.6") : nullptr;
  if (!xext) {
    const char* why = dlerror();
    failure = why ? why : "cannot load libX11.so.6 or libXext.so.6";
    return false;
  }
#define OS2_X11_FIND(library, name)                                           \
  calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, #name)); \
  if (!calls.name) {                                                          \
    failure = "the X11 libraries lack " #name;                                \
    return false;                                                             \
  }
#define OS2_XLIB_FIND(name) OS2_X11_FIND(xlib, name)
#define OS2_XEXT_FIND(name) OS2_X11_FIND(xext, name)
  OS2_X11_CALLS(OS2_XLIB_FIND)
  OS2_XEXT_CALLS(OS2_XEXT_FIND)
#undef OS2_XEXT_FIND
#undef OS2_XLIB_FIND
#undef OS2_X11_FIND
  return true;
}

}  // namespace

bool loadX11(std::string* error) {
  static std::once_flag once;
  // A failure is kept too: later calls return the same result and reason without trying again.
  std::call_once(once, [] { loaded = load(); });
  if (!loaded && error) *error = failure;
  return loaded;
}

const X11Calls& x11() { return calls; }

}  // namespace os2::drivers
