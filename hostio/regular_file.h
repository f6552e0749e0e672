// Reading the platform's own files (the drive map, the desktop's store, the
// font cache, the registry of temporaries, the task list's entries) without
// ever waiting: the open does not block, and only a regular file is read, so
// a FIFO or a device planted under such a name cannot stop a program before
// its first window.
#pragma once

#include <string>

namespace hostio {

// Reads the whole file at `path` (a link is followed) into `content`. False
// when it cannot: `error` (when given) then names the file and why, or is
// left empty when nothing is there (for most callers nothing to say).
bool readRegularFile(const std::string& path, std::string* content, std::string* error = nullptr);

// Writes `line` and a line end on stderr the first time this process has it
// to say: a file read again and again (the desktop's store, polled) is named once.
void reportOnce(const std::string& line);

// What a file's mode says it is, for messages: "a directory", "a FIFO", ...
const char* kindOfFile(unsigned mode);

}  // namespace hostio
