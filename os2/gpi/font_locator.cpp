#include "os2/gpi/font_locator.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "os2/gpi/font_cache.h"
#include "os2/gpi/fontconfig_library.h"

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

// A configuration of our own, loaded on the first lookup that the cache
// cannot answer (a few milliseconds) and kept while the environment names the
// same configuration file; and what each face was found as, so a face is
// looked up once, whatever its sizes. fontconfig's global configuration keeps
// memory that leak checkers report at every exit; this one is destroyed at
// exit.
struct Loaded {
  std::string configFile;  // $FONTCONFIG_FILE that `config`, `faces` and `cached` are for
  FcConfig* config = nullptr;
  FaceAnswers faces;
  std::string cachePath;     // where the answers are kept between runs; empty for nowhere
  FontCacheContents cached;  // what the cache held, checked when it was read
  FontSizes opened;          // the fonts this process opened
  bool unsaved = false;      // an answer that the cache does not hold yet
};

Loaded& loadedState() {
  static Loaded& state = *new Loaded;  // never destroyed: threads may outlive static destructors
  return state;
}

void destroyAtExit() {
  std::lock_guard lock(fontconfigMutex);
  Loaded& state = loadedState();
  if (state.config) fc().FcConfigDestroy(state.config);
  state.config = nullptr;
  state.faces.clear();
}

std::string configFileNamed() {
  const char* file = std::getenv("FONTCONFIG_FILE");
  return file ? file : "";
}

// The state for the configuration the environment names now; caller holds
// fontconfigMutex.
Loaded& current() {
  static const bool registered = std::atexit(destroyAtExit) == 0;
  (void)registered;
  Loaded& state = loadedState();
  if (std::string configFile = configFileNamed(); state.configFile != configFile) {
    if (state.config) fc().FcConfigDestroy(state.config);
    state.config = nullptr;
    state.configFile = std::move(configFile);
    state.faces.clear();
    state.unsaved = false;
    state.cached = {};
  }
  return state;
}

// Loads fontconfig the first time; null, and why, when it cannot be had.
FcConfig* configOf(Loaded& state, std::string* why = nullptr) {  // caller holds fontconfigMutex
  if (!state.config && loadFontconfig(why)) {
    state.config = fc().FcInitLoadConfigAndFonts();
    if (!state.config && why) *why = "it cannot read its configuration";
  }
  return state.config;
}

void addAll(FcStrList* list, std::vector<std::string>& out) {
  if (!list) return;
  while (FcChar8* item = fc().FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(item));
  fc().FcStrListDone(list);
}

// Writes what the process knows to the cache, with everything the answers
// depend on: what fontconfig used, or what the cache was valid with when
// fontconfig was not needed; caller holds fontconfigMutex.
void saveAnswers(Loaded& state) {
  if (state.cachePath.empty()) return;
  FontCacheContents contents = state.cached;
  if (state.config) {
    contents.watched = userFontconfigPlaces();
    addAll(fc().FcConfigGetConfigFiles(state.config), contents.watched);
    addAll(fc().FcConfigGetFontDirs(state.config), contents.watched);
    if (!state.configFile.empty()) contents.watched.push_back(state.configFile);
    // A new version of the library may answer otherwise.
    if (std::string library = fontconfigLibraryFile(); !library.empty()) contents.watched.push_back(library);
  }
  for (const auto& [face, location] : state.faces) contents.faces[face] = location;
  for (const auto& [font, used] : state.opened) contents.opened[font] |= used;
  writeFontCache(state.cachePath, contents);
  state.unsaved = false;
}

std::string stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (fc().FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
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

bool locateFont(std::string_view face, FontLocation* found, std::string* error, bool saveNow) {
  const std::vector<std::string> families = fontconfigFamilies(face);
  const std::string& family = families.back();
  std::lock_guard lock(fontconfigMutex);
  Loaded& fonts = current();
  if (auto known = fonts.faces.find(face); known != fonts.faces.end()) {
    *found = known->second;
    return true;
  }
  if (auto known = fonts.cached.faces.find(face); known != fonts.cached.faces.end()) {
    *found = known->second;
    fonts.faces.emplace(std::string(face), *found);
    return true;
  }
  std::string why;
  FcConfig* config = configOf(fonts, &why);
  if (!config) {
    *error = "fontconfig cannot be initialised: " + why;
    return false;
  }
  FcPattern* pattern = fc().FcPatternCreate();
  for (const std::string& name : families)  // in order: fontconfig takes the first it has
    fc().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  fc().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  fc().FcConfigSubstitute(config, pattern, FcMatchPattern);
  fc().FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc().FcFontMatch(config, pattern, &result);
  fc().FcPatternDestroy(pattern);
  if (!match) {
    *error = "no font found for \"" + std::string(face) + "\" (" + family +
             "): install a font, e.g. fonts-dejavu-core";
    return false;
  }
  found->family = stringOf(match, FC_FAMILY);
  found->file = stringOf(match, FC_FILE);
  int index = 0;
  fc().FcPatternGetInteger(match, FC_INDEX, 0, &index);
  found->index = index;
  FcBool scalable = FcFalse;
  fc().FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
  fc().FcPatternDestroy(match);
  if (found->file.empty() || !scalable) {
    *error = "no scalable font found for \"" + std::string(face) + "\" (" + family +
             "): install a font, e.g. fonts-dejavu-core";
    return false;
  }
  fonts.faces.emplace(std::string(face), *found);
  fonts.unsaved = true;
  if (saveNow) saveAnswers(fonts);
  return true;
}

FontSizes useFontCache(const std::string& path) {
  {
    std::lock_guard lock(fontconfigMutex);
    Loaded& fonts = current();
    fonts.faces.clear();
    fonts.opened.clear();
    fonts.unsaved = false;
    fonts.cachePath = path;
    fonts.cached = path.empty() ? FontCacheContents{} : readFontCache(path);
    if (!fonts.cached.faces.empty()) return fonts.cached.opened;
    if (fonts.config) return {};
  }
  // Nothing known: fontconfig loads while the program goes on starting.
  std::thread([] {
    std::lock_guard lock(fontconfigMutex);
    configOf(current());
  }).detach();
  return {};
}

void noteFontOpened(int points, std::string_view face) {
  std::lock_guard lock(fontconfigMutex);
  Loaded& fonts = current();
  std::pair<int, std::string> opened{points, std::string(face)};
  const bool known = !fonts.opened.emplace(opened, Characters()).second || fonts.cached.opened.count(opened);
  if (known && !fonts.unsaved) return;
  saveAnswers(fonts);
}

void noteCharactersUsed(const FontSizes& used) {
  std::lock_guard lock(fontconfigMutex);
  Loaded& fonts = current();
  bool news = fonts.unsaved;
  for (const auto& [font, characters] : used) {
    fonts.opened[font] |= characters;
    auto cached = fonts.cached.opened.find(font);
    if (cached == fonts.cached.opened.end() || (characters & ~cached->second).any()) news = true;
  }
  if (news) saveAnswers(fonts);
}

}  // namespace os2::gpi
