// Whether a directory is a medium, one that making a medium in its place may
// replace without being asked to: it holds its setup.ini, the files that the
// setup.ini names (and the directories they are in), an installer's setup.log
// beside them, and nothing else.
#pragma once

#include <filesystem>
#include <string>

namespace mkmedia {

// The first thing in `directory` that no medium would hold, as a path
// relative to it ("setup.ini" when there is none); empty for a medium.
std::string strangerInMedium(const std::filesystem::path& directory);

}  // namespace mkmedia
