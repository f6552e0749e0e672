// What goes on a medium, checked against what the installer can read and
// install: every name, every limit of its fields and lists, and the order in
// which it creates directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkmedia/tree.h"

namespace mkmedia {

struct Settings {
  bool copy = true;
  bool compression = true;
  bool debug = false;
  bool replaceDestination = false;  // a DEST that is not a medium is emptied, not refused
  // Name lists longer than older installers read (kMaxNameList) are allowed.
  bool largeSections = false;
};

struct PlannedFile {
  const SourceFile* source = nullptr;
  std::string compressedName;  // the name when it is stored compressed
  bool mustCompress = false;   // its source path would hold an underscore either way
};

struct PlannedDirectory {
  const SourceDirectory* source = nullptr;
  std::vector<PlannedFile> files;
};

struct Layout {
  std::vector<PlannedDirectory> directories;  // only those that hold files, parents first
  uint64_t requiredSpace = 0;                 // the sum of the installed sizes
};

// Plans the medium for `tree`. Everything the installer could not install
// goes to `problems`; directories left out (they hold no files) and a top
// directory without the files the desktop objects point at to `warnings`.
Layout planLayout(const std::vector<SourceDirectory>& tree, const Settings& settings,
                  std::vector<std::string>& problems, std::vector<std::string>& warnings);

}  // namespace mkmedia
