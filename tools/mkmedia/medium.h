// Making a distribution directory from a tree, from the checks to the script.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkmedia/layout.h"

namespace mkmedia {

// What a medium holds, counted as its files are written.
struct Summary {
  size_t files = 0;       // files stored so far
  size_t totalFiles = 0;  // files the medium will hold
  size_t compressed = 0;  // of those stored, how many compressed
  uint64_t bytesIn = 0;   // their sizes in the tree
  uint64_t bytesOut = 0;  // their sizes on the medium
};

// Called after each file is stored.
using ProgressCallback = std::function<void(const Summary& sofar)>;

// Writes DEST from SRC; false when the tree or the places are refused, or
// writing fails: DEST is then as it was. The medium is built in a directory
// beside DEST that takes DEST's place when complete. A DEST that is neither
// missing, empty nor a medium (old_medium.h) is refused unless
// settings.replaceDestination.
bool makeMedium(const std::filesystem::path& source, const std::filesystem::path& destination,
                const Settings& settings, std::vector<std::string>& problems,
                std::vector<std::string>& warnings, Summary& summary, const ProgressCallback& progress = {});

}  // namespace mkmedia
