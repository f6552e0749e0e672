// What fontconfig answered for each face, kept in a file between runs, so
// that a program whose fonts and font configuration have not changed finds
// its faces without loading fontconfig (several milliseconds at every start).
//
// The file holds the answers, the sizes the run opened and the characters it
// used in each (so that the next one can open and render them ahead), and
// what the answers depend on: the fontconfig
// version, the environment fontconfig reads, and a stamp (inode, size and
// modification time, or absence) of every configuration file and directory
// and font directory it used, of the places a user's own configuration and
// fonts would be, and of each face's font file. It is used only when all of
// that is as it was; else it is ignored, and written anew after the next
// lookup.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "os2/gpi/font_locator.h"

namespace os2::gpi {

using FaceAnswers = std::map<std::string, FontLocation, std::less<>>;

struct FontCacheContents {
  FaceAnswers faces;
  FontSizes opened;                  // the fonts that the last run opened, with the characters it used
  std::vector<std::string> watched;  // what the answers depend on, besides their font files
};

// What the cache at `path` holds; empty when it is missing, malformed or
// anything it depends on has changed.
FontCacheContents readFontCache(const std::string& path);

// Replaces the cache at `path` (its directory made if need be) with
// `contents`, valid while the paths it watches and the answers' font files
// stay as they are now. Best effort: a cache that cannot be written is
// simply not there next time.
void writeFontCache(const std::string& path, const FontCacheContents& contents);

// Where the cache is kept: one for all of a user's prefixes, since its
// answers are the host's and do not depend on the prefix, so that a program's
// first run in a new prefix finds its fonts without loading fontconfig:
// $XDG_CACHE_HOME/vandrel_os2/fonts, else ~/.cache/vandrel_os2/fonts; in
// the prefix (`prefix`/cache/fonts) when neither names an absolute directory.
std::string fontCachePath(const std::string& prefix);

// The places fontconfig reads a user's own configuration and fonts from,
// whether they exist or not: creating one changes what it answers.
std::vector<std::string> userFontconfigPlaces();

}  // namespace os2::gpi
