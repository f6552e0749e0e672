// Writes the files of a planned medium: each compressed under its underscore
// name, or as it is under its own name when compression would not make it
// smaller and its path holds no underscore.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkmedia/layout.h"

namespace mkmedia {

struct StoredFile {
  std::string target;  // the key: the name it is installed under
  std::string source;  // the value: its path on the medium, empty when it equals the key
};

struct StoredSection {
  std::string name;  // "BASE" for the top
  std::vector<StoredFile> files;
};

// Told of each file once it is stored, with the path it was stored at; one
// call at a time, from whichever thread stored it.
using StoredCallback = std::function<void(const PlannedFile& file, const std::filesystem::path& stored)>;

// Writes every file of `layout` under `destination`. On failure returns false
// with the reason in `error` (when given); files written before stay, each one complete.
bool writeFiles(const Layout& layout, const Settings& settings, const std::filesystem::path& destination,
                std::vector<StoredSection>& sections, std::string* error, const StoredCallback& stored = {});

}  // namespace mkmedia
