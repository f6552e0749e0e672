#include "os2/gpi/font_locator.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <array>
#include <mutex>
#include <vector>

namespace os2::gpi {

namespace {

// The families a classic PM face is looked for in, best first; the last is
// the generic family fontconfig always answers. Helv takes a face with
// Helvetica's metrics, so that texts take the room their templates give them.
struct FaceAlias {
  const char* face;
  std::array<const char*, 3> families;
};

constexpr std::array<FaceAlias, 8> kAliases = {{
    {"Helv", {"Liberation Sans", "Nimbus Sans", "sans-serif"}},
    {"Helvetica", {"Liberation Sans", "Nimbus Sans", "sans-serif"}},
    {"System Proportional", {"DejaVu Sans", "sans-serif", nullptr}},
    {"Tms Rmn", {"Nimbus Roman", "Liberation Serif", "serif"}},
    {"Times New Roman", {"Liberation Serif", "Nimbus Roman", "serif"}},
    {"Courier", {"Nimbus Mono PS", "Liberation Mono", "monospace"}},
    {"System Monospaced", {"DejaVu Sans Mono", "monospace", nullptr}},
    {"System VIO", {"DejaVu Sans Mono", "monospace", nullptr}},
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

std::vector<std::string> fontconfigFamilies(std::string_view face) {
  const std::string name(face);
  for (const FaceAlias& alias : kAliases) {
    if (strcasecmp(alias.face, name.c_str()) != 0) continue;
    std::vector<std::string> families;
    for (const char* family : alias.families)
      if (family) families.emplace_back(family);
    return families;
  }
  return {name};
}

bool locateFont(std::string_view face, FontLocation* found, std::string* error) {
  const std::vector<std::string> families = fontconfigFamilies(face);
  const std::string& family = families.back();
  std::lock_guard lock(fontconfigMutex);
  const Configuration loaded;
  FcConfig* config = loaded.config;
  if (!config) {
    *error = "fontconfig cannot be initialised";
    return false;
  }
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& name : families)  // in order: fontconfig takes the first it has
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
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
