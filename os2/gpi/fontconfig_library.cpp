/*
 * Opens libfontconfig at run time and fills the table of function pointers that fc() hands out.
 * The load runs once, and its outcome, good or bad, serves all later callers.
 */
#include "os2/gpi/fontconfig_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace os2::gpi {
namespace {

FontconfigCalls calls;
std::atomic<bool> loaded{false};
std::string failure;
std::string libraryFile;

bool load() {
  // RTLD_NOW makes unresolved symbols fail here, where a reason can be reported, and not in a
  // later call.
  void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    failure = why ? why : "cannot load libfontconfig.so.1";
    return false;
  }
#define OS2_FONTCONFIG_FIND(name)                                             \
  calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, #name)); \
  if (!calls.name) {                                                          \
    failure = "libfontconfig.so.1 lacks " #name;                              \
    return false;                                                             \
  }
  OS2_FONTCONFIG_CALLS(OS2_FONTCONFIG_FIND)
#undef OS2_FONTCONFIG_FIND
  Dl_info info{};
  // Asks which file a resolved function lies in, since dlopen was given only a bare name.
  if (dladdr(reinterpret_cast<void*>(calls.FcPatternCreate), &info) && info.dli_fname)
    libraryFile = info.dli_fname;
  return true;
}

}  // namespace

bool loadFontconfig(std::string* reason) {
  static std::once_flag once;
  // A failure is kept too, with no second try; threads arriving during the load wait for it to
  // end.
  std::call_once(once, [] { loaded = load(); });
  if (!loaded && reason) *reason = failure;
  return loaded;
}

const FontconfigCalls& fc() { return calls; }

std::string fontconfigLibraryFile() { return loaded ? libraryFile : std::string(); }

}  // namespace os2::gpi
