// The two commands of the lzss program, on host paths. Each writes OUT
// through tools::OutputFile: a file OUT appears or changes only when complete,
// so a failed run leaves no OUT behind; a FIFO or a device OUT is written into.
#pragma once

#include <string>

namespace tools {

// Both return true on success; otherwise `error` (when given) says what went wrong.
bool compressFile(const std::string& in, const std::string& out, std::string* error);
bool expandFileTo(const std::string& in, const std::string& out, std::string* error);

}  // namespace tools
