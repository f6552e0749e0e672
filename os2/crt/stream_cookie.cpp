#include "os2/crt/stream_cookie.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "os2/dos/cancel.h"

namespace os2::crt {

namespace {

constexpr char kEndOfText = 0x1A;

struct Cookie {
  int fd;
  bool text;
  bool endSeen = false;  // a text stream read its 0x1A: the rest of the file does not count
};

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

ssize_t readSome(int fd, char* buffer, size_t size) {
  ssize_t count;
  do {
    count = read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

ssize_t cookieRead(void* raw, char* buffer, size_t size) {
  auto* cookie = static_cast<Cookie*>(raw);
  if (!cookie->text) return readSome(cookie->fd, buffer, size);
  while (!cookie->endSeen) {
    ssize_t count = readSome(cookie->fd, buffer, size);
    if (count <= 0) return count;
    size_t kept = 0;
    for (ssize_t i = 0; i < count; ++i) {
      if (buffer[i] == kEndOfText) {
        cookie->endSeen = true;
        break;
      }
      if (buffer[i] != '\r') buffer[kept++] = buffer[i];
    }
    if (kept > 0) return ssize_t(kept);
    // A piece of nothing but carriage returns: read on, 0 would mean the end.
  }
  return 0;
}

// A failed write gives 0, never -1: the C library adds a negative count to its
// buffer arithmetic (and overruns the caller's data) instead of seeing an error.
ssize_t cookieWrite(void* raw, const char* data, size_t size) {
  auto* cookie = static_cast<Cookie*>(raw);
  if (!cookie->text) return writeAll(cookie->fd, data, size) ? ssize_t(size) : 0;
  char translated[2 * 4096];
  size_t done = 0;
  while (done < size) {
    size_t used = 0;
    while (done < size && used + 2 <= sizeof translated) {
      if (data[done] == '\n') translated[used++] = '\r';
      translated[used++] = data[done++];
    }
    if (!writeAll(cookie->fd, translated, used)) return 0;
  }
  return ssize_t(size);
}

int cookieSeek(void* raw, off64_t* position, int whence) {
  auto* cookie = static_cast<Cookie*>(raw);
  off64_t result = lseek64(cookie->fd, *position, whence);
  if (result < 0) return -1;
  *position = result;
  cookie->endSeen = false;
  return 0;
}

int cookieClose(void* raw) {
  auto* cookie = static_cast<Cookie*>(raw);
  os2::dos::releaseStream(cookie);
  int result = close(cookie->fd);
  delete cookie;
  return result;
}

}  // namespace

FILE* openCookieStream(int fd, bool text, const char* cookieMode) {
  auto* cookie = new (std::nothrow) Cookie{fd, text};
  if (!cookie) {
    close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  cookie_io_functions_t functions{cookieRead, cookieWrite, cookieSeek, cookieClose};
  FILE* stream = fopencookie(cookie, cookieMode, functions);
  if (!stream) {
    int saved = errno;
    close(fd);
    delete cookie;
    errno = saved;
    return nullptr;
  }
  os2::dos::adoptStream(cookie, stream);
  return stream;
}

}  // namespace os2::crt
