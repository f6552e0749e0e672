// The host side of the streams that os2::fopen hands out: a file descriptor
// behind glibc's fopencookie, with the text-mode translation when asked.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "hostio/replacement_file.h"

namespace os2::crt {

// Takes ownership of fd; the stream closes it. Null, with errno set, on failure.
FILE* openCookieStream(int fd, bool text, const char* cookieMode);

// A write stream onto a replacement file, which it owns: fclose discards the
// file, commitReplacementStream puts it in place unless a write failed
// (and closes any other stream as fclose does). `sha256`: the SHA-256 of
// what the file holds already, for the installation record, if known.
FILE* openReplacementStream(std::unique_ptr<hostio::ReplacementFile> file, bool text,
                            std::string sha256 = {});
int commitReplacementStream(FILE* stream);

}  // namespace os2::crt
