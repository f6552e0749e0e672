// Making a distribution directory from a tree, from the checks to the script.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkmedia/layout.h"

namespace mkmedia {

// Writes DEST from SRC; false when the tree is refused (nothing is written
// then) or writing fails. DEST holds a setup.ini only when it is complete.
bool MakeMedium(const std::filesystem::path& source, const std::filesystem::path& destination,
                const Settings& settings, std::vector<std::string>& problems,
                std::vector<std::string>& warnings);

}  // namespace mkmedia
