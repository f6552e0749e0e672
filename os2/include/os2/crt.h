// The C runtime's file calls with OS/2 semantics: OS/2 paths, and text mode
// streams that write "\n" as CR LF and, when reading, drop CR and end at a
// 0x1A byte. The streams are ordinary FILE* streams of the host library.
#pragma once

#include <cstdio>

namespace os2 {

// Mode as for std::fopen; without "b" the stream is a text stream.
FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
int rename(const char* oldPath, const char* newPath);

}  // namespace os2
