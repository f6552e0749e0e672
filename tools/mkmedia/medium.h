// Making a distribution directory from a tree, from the checks to the script.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkmedia/layout.h"

namespace mkmedia {

// Writes DEST from SRC; false when the tree or the places are refused, or
// writing fails: DEST is then as it was. The medium is built in a directory
// beside DEST that takes DEST's place when complete. A DEST that is neither
// missing, empty nor a medium (it has a setup.ini) is refused unless
// settings.replaceDestination.
bool MakeMedium(const std::filesystem::path& source, const std::filesystem::path& destination,
                const Settings& settings, std::vector<std::string>& problems,
                std::vector<std::string>& warnings);

}  // namespace mkmedia
