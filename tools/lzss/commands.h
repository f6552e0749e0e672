// The two commands of the lzss program, on host paths. Each writes OUT as a
// temporary file renamed into place, so a failed run leaves no OUT behind.
#pragma once

#include <string>

namespace tools {

// Both return true on success; otherwise `error` says what went wrong.
bool CompressFile(const std::string& in, const std::string& out, std::string& error);
bool ExpandFileTo(const std::string& in, const std::string& out, std::string& error);

}  // namespace tools
