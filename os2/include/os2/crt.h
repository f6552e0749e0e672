// The C runtime's file calls with OS/2 semantics: OS/2 paths, and text mode
// streams that write "\n" as CR LF and, when reading, drop CR and end at a
// 0x1A byte. The streams are ordinary FILE* streams of the host library.
#pragma once

#include <cstdio>

#include "os2/os2def.h"

namespace os2 {

// Mode as for std::fopen; without "b" the stream is a text stream.
FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
int rename(const char* oldPath, const char* newPath);

// The OS/2 return code for the errno a failed stream call left (ENOSPC gives
// ERROR_DISK_FULL, ENOENT ERROR_FILE_NOT_FOUND, ...).
APIRET apiretFromErrno(int error);

}  // namespace os2
