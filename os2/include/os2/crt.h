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

// The OS/2 code for the failure of the last of these calls on this thread
// (what errno holds): 2 for a missing file, 5 for a directory or no access,
// 110 for what is neither a file nor a directory, and so on.
unsigned long lastError();

}  // namespace os2
