#include "os2/gpi/font_locator.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <array>
#include <mutex>

namespace os2::gpi {

namespace {

struct FaceAlias {
  const char* face;
  const char* family;
};

constexpr std::array<FaceAlias, 8> kAliases = {{
    {"Helv", "sans-serif"},
    {"Helvetica", "sans-serif"},
    {"System Proportional", "sans-serif"},
    {"Tms Rmn", "serif"},
    {"Times New Roman", "serif"},
    {"Courier", "monospace"},
    {"System Monospaced", "monospace"},
    {"System VIO", "monospace"},
}};

std::mutex fontconfigMutex;

// A configuration of our own for each lookup (a few milliseconds; fonts are
// looked up once each): fontconfig's global one keeps memory that leak
// checkers report at every exit.
struct Configuration {
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~Configuration() {
    if (config) FcConfigDestroy(config);
  }
};

std::string stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

}  // namespace

std::string fontconfigFamily(std::string_view face) {
  const std::string name(face);
  for (const FaceAlias& alias : kAliases)
    if (strcasecmp(alias.face, name.c_str()) == 0) return alias.family;
  return name;
}

bool locateFont(std::string_view face, FontLocation* found, std::string* error) {
  const std::string family = fontconfigFamily(face);
  std::lock_guard lock(fontconfigMutex);
  const Configuration loaded;
  FcConfig* config = loaded.config;
  if (!config) {
    *error = "fontconfig cannot be initialised";
    return false;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) {
    *error = "no font found for \"" + std::string(face) + "\" (" + family +
             "): install a font, e.g. fonts-dejavu-core";
    return false;
  }
  found->family = stringOf(match, FC_FAMILY);
  found->file = stringOf(match, FC_FILE);
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  found->index = index;
  FcBool scalable = FcFalse;
  FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
  FcPatternDestroy(match);
  if (found->file.empty() || !scalable) {
    *error = "no scalable font found for \"" + std::string(face) + "\" (" + family +
             "): install a font, e.g. fonts-dejavu-core";
    return false;
  }
  return true;
}

}  // namespace os2::gpi
