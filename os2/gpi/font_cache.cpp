#include "os2/gpi/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

#include "hostio/regular_file.h"
#include "hostio/replacement_file.h"

namespace os2::gpi {

namespace {

// 2: the fontconfig library's file is watched (caches of 1 do not watch it).
// 3: each opened font lists the characters used in it.
constexpr char kHeader[] = "os2 font cache 3";
// The version of fontconfig's headers: asking the library would load it. A
// new library is told by the stamp of its file, which the cache watches.
const std::string kVersionLine = "fontconfig " + std::to_string(FC_VERSION);

// What fontconfig reads from the environment to find its configuration and
// to choose among faces (the language).
constexpr std::array<const char*, 10> kEnvironment = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
    "FC_LANG",         "LC_ALL",          "LC_CTYPE",           "LANG"};

std::string environmentLine(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string("env ") + name + "=" + value : std::string("env ") + name;
}

// Inode, size and modification time; "-" for nothing there.
std::string stampOf(const std::string& path) {
  struct stat st = {};
  if (stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A field that a line of the file can hold whole.
bool storable(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }

// 256 digits 0 or 1, the last for character 0.
bool readCharacters(const std::string& text, Characters* characters) {
  if (text.size() != characters->size() || text.find_first_not_of("01") != std::string::npos) return false;
  *characters = Characters(text);
  return true;
}

// Makes the directories that lead to `path`'s file, private as a user's cache is.
void makeDirectoriesFor(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string fontCachePath(const std::string& prefix) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/vandrel_os2/fonts";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/vandrel_os2/fonts";
  return prefix + "/cache/fonts";
}

std::vector<std::string> userFontconfigPlaces() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  std::vector<std::string> places;
  if (config && *config) places.push_back(std::string(config) + "/fontconfig");
  if (data && *data) places.push_back(std::string(data) + "/fonts");
  if (home && *home) {
    const std::string h = home;
    if (!config || !*config) places.push_back(h + "/.config/fontconfig");
    if (!data || !*data) places.push_back(h + "/.local/share/fonts");
    places.push_back(h + "/.fonts.conf");
    places.push_back(h + "/.fonts.conf.d");
    places.push_back(h + "/.fonts");
  }
  return places;
}

FontCacheContents readFontCache(const std::string& path) {
  std::string text, error;
  if (!hostio::readRegularFile(path, &text, &error)) {
    if (!error.empty()) hostio::reportOnce("PM: the font cache " + error + ": not used");
    return {};
  }
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return {};
  if (!std::getline(in, line) || line != kVersionLine) return {};
  for (const char* name : kEnvironment) {
    if (!std::getline(in, line) || line != environmentLine(name)) return {};
  }
  FontCacheContents contents;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.rfind("watch ", 0) == 0) {
      if (tab == std::string::npos || line.substr(6, tab - 6) != stampOf(line.substr(tab + 1))) return {};
      contents.watched.push_back(line.substr(tab + 1));
    } else if (line.rfind("face ", 0) == 0) {
      // face NAME \t FAMILY \t INDEX \t FILE
      const size_t b = tab == std::string::npos ? tab : line.find('\t', tab + 1);
      const size_t c = b == std::string::npos ? b : line.find('\t', b + 1);
      if (c == std::string::npos) return {};
      FontLocation location{line.substr(tab + 1, b - tab - 1), line.substr(c + 1),
                            std::atoi(line.c_str() + b + 1)};
      contents.faces[line.substr(5, tab - 5)] = location;
    } else if (line.rfind("open ", 0) == 0) {
      // open POINTS \t FACE \t CHARACTERS
      const int points = std::atoi(line.c_str() + 5);
      const size_t last = tab == std::string::npos ? tab : line.rfind('\t');
      Characters used;
      if (tab == std::string::npos || last == tab || points <= 0 ||
          !readCharacters(line.substr(last + 1), &used))
        return {};
      contents.opened[{points, line.substr(tab + 1, last - tab - 1)}] = used;
    } else {
      return {};
    }
  }
  return contents;
}

void writeFontCache(const std::string& path, const FontCacheContents& contents) {
  std::string text = std::string(kHeader) + "\n" + kVersionLine + "\n";
  for (const char* name : kEnvironment) {
    const std::string line = environmentLine(name);
    if (line.find('\n') != std::string::npos) return;
    text += line + "\n";
  }
  std::set<std::string> stamped(contents.watched.begin(), contents.watched.end());
  for (const auto& [face, location] : contents.faces) stamped.insert(location.file);
  for (const std::string& place : stamped) {
    if (!storable(place)) return;
    text += "watch " + stampOf(place) + "\t" + place + "\n";
  }
  for (const auto& [face, location] : contents.faces) {
    if (!storable(face) || !storable(location.family)) return;
    text += "face " + face + "\t" + location.family + "\t" + std::to_string(location.index) + "\t" +
            location.file + "\n";
  }
  for (const auto& [font, used] : contents.opened) {
    if (storable(font.second))
      text += "open " + std::to_string(font.first) + "\t" + font.second + "\t" + used.to_string() + "\n";
  }
  makeDirectoriesFor(path);
  hostio::ReplacementFile file;
  if (file.create(path, 0644) != 0) return;
  file.leaveUnflushed();  // a cache: a run after a power loss asks fontconfig again
  if (write(file.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
  file.commit();
}

}  // namespace os2::gpi
