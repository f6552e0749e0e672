// The host side of the streams that os2::fopen hands out: a file descriptor
// behind glibc's fopencookie, with the text-mode translation when asked.
#pragma once

#include <cstdio>

namespace os2::crt {

// Takes ownership of fd; the stream closes it. Null, with errno set, on failure.
FILE* openCookieStream(int fd, bool text, const char* cookieMode);

}  // namespace os2::crt
