// Finds the font file for a PM face name through fontconfig.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace os2::gpi {

struct FontLocation {
  std::string family;  // the family that was found, e.g. "DejaVu Sans"
  std::string file;
  int index = 0;  // face index inside the file
};

// The families a classic PM face is looked for in, best first and a generic
// family last ("Helv": Liberation Sans, Nimbus Sans, sans-serif), or the face
// itself.
std::vector<std::string> fontconfigFamilies(std::string_view face);

// False with a one-line reason in *error when fontconfig has no scalable
// font for the face. A new answer goes into the font cache at once, or with
// `saveNow` false at the next noteFontOpened (the caller opens the font:
// one write of the cache serves both).
bool locateFont(std::string_view face, FontLocation* found, std::string* error, bool saveNow = true);

// Keeps the answers in the file at `path` from now on (font_cache.h) and
// takes those it holds that are still valid, forgetting what this process
// has looked up so far; an empty path keeps them nowhere. Gives the fonts
// (points and face) that the last run opened, to be opened ahead. When it
// holds no answer, fontconfig starts loading on a thread of its own, so that
// the first lookup finds it ready or nearly so.
std::set<std::pair<int, std::string>> useFontCache(const std::string& path);

// A font of this size and face was opened: the cache keeps it for the next run.
void noteFontOpened(int points, std::string_view face);

}  // namespace os2::gpi
