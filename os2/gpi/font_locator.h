// Finds the font file for a PM face name through fontconfig.
#pragma once

#include <bitset>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os2::gpi {

// Characters of code page 437, one bit each.
using Characters = std::bitset<256>;
// Fonts by points and face, each with the characters a run measured or drew in it.
using FontSizes = std::map<std::pair<int, std::string>, Characters>;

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
// (points and face) that the last run opened and the characters it used in
// each, to be opened and rendered ahead. When it holds no answer, fontconfig
// starts loading on a thread of its own, so that the first lookup finds it
// ready or nearly so.
FontSizes useFontCache(const std::string& path);

// A font of this size and face was opened: the cache keeps it for the next run.
void noteFontOpened(int points, std::string_view face);

// The characters used in the fonts of this run: the cache is written anew
// when it lacks any of them (so a run that uses what the last one did
// writes nothing).
void noteCharactersUsed(const FontSizes& used);

}  // namespace os2::gpi
