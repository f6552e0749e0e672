// fontconfig, loaded when a program first looks up a face that the font
// cache (font_cache.h) cannot answer: a program whose fonts are cached never
// maps it, nor the XML parser it brings. Calls go through fc(), e.g.
// fc().FcPatternCreate().
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace os2::gpi {

// clang-format off: one call a line
#define OS2_FONTCONFIG_CALLS(CALL) \
  CALL(FcConfigDestroy)            \
  CALL(FcConfigGetConfigFiles)     \
  CALL(FcConfigGetFontDirs)        \
  CALL(FcConfigSubstitute)         \
  CALL(FcDefaultSubstitute)        \
  CALL(FcFontMatch)                \
  CALL(FcInitLoadConfigAndFonts)   \
  CALL(FcPatternAddBool)           \
  CALL(FcPatternAddString)         \
  CALL(FcPatternCreate)            \
  CALL(FcPatternDestroy)           \
  CALL(FcPatternGetBool)           \
  CALL(FcPatternGetInteger)        \
  CALL(FcPatternGetString)         \
  CALL(FcStrListDone)              \
  CALL(FcStrListNext)
// clang-format on

struct FontconfigCalls {
#define OS2_FONTCONFIG_POINTER(name) decltype(&::name) name = nullptr;
  OS2_FONTCONFIG_CALLS(OS2_FONTCONFIG_POINTER)
#undef OS2_FONTCONFIG_POINTER
};

// Loads the library once; false, with the loader's reason, when it or any
// of the calls is missing.
bool loadFontconfig(std::string* reason);

// The calls; only after loadFontconfig succeeded.
const FontconfigCalls& fc();

// The file the library was loaded from (its stamp tells a new version of
// it); empty before it is loaded.
std::string fontconfigLibraryFile();

}  // namespace os2::gpi
