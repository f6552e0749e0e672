#include "os2/crt/stream_cookie.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "os2/dos/cancel.h"
#include "os2/dos/content_digest.h"
#include "os2/dos/installation_recorder.h"

namespace os2::crt {

namespace {

constexpr char kEndOfText = 0x1A;

struct Cookie {
  int fd;
  bool text;
  bool endSeen = false;  // a text stream read its 0x1A: the rest of the file does not count
  // For a stream onto a replacement file: the file, and whether closing puts it in place.
  std::unique_ptr<hostio::ReplacementFile> replacement;
  bool commit = false;
  bool writeFailed = false;
  long long written = 0;  // bytes written into the replacement file
  // For the installation record: the SHA-256 of what it held when opened
  // (a copy), or else of the bytes as they are written (none once a seek
  // leaves the end).
  std::unique_ptr<os2::dos::ContentDigest> digest;
  std::string heldSha256;
};

// The replacement streams, so that commitReplacementStream finds the cookie.
struct Replacements {
  std::mutex lock;
  std::unordered_map<FILE*, Cookie*> cookies;
};

Replacements& replacements() {
  static Replacements& instance =
      *new Replacements;  // never destroyed: threads may outlive static destructors
  return instance;
}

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
    char* end = buffer + count;
    if (auto* endOfText = static_cast<char*>(std::memchr(buffer, kEndOfText, size_t(count)))) {
      cookie->endSeen = true;
      end = endOfText;
    }
    // Most text has no carriage returns, or one per line: the bytes between
    // them move as blocks.
    char* kept = static_cast<char*>(std::memchr(buffer, '\r', size_t(end - buffer)));
    if (!kept) kept = end;
    for (char* from = kept; from < end;) {
      ++from;  // past the carriage return
      auto* next = static_cast<char*>(std::memchr(from, '\r', size_t(end - from)));
      if (!next) next = end;
      std::memmove(kept, from, size_t(next - from));
      kept += next - from;
      from = next;
    }
    if (kept > buffer) return ssize_t(kept - buffer);
    // A piece of nothing but carriage returns: read on, 0 would mean the end.
  }
  return 0;
}

// A failed write gives 0, never -1: the C library adds a negative count to its
// buffer arithmetic (and overruns the caller's data) instead of seeing an error.
// What a replacement file is told of its growth.
void noteWritten(Cookie* cookie, const char* bytes, size_t count) {
  if (!cookie->replacement) return;
  if (cookie->digest) cookie->digest->add(bytes, count);
  cookie->written += static_cast<long long>(count);
  cookie->replacement->grew(cookie->written);
}

ssize_t cookieWrite(void* raw, const char* data, size_t size) {
  auto* cookie = static_cast<Cookie*>(raw);
  if (!cookie->text) {
    if (writeAll(cookie->fd, data, size)) {
      noteWritten(cookie, data, size);
      return ssize_t(size);
    }
    cookie->writeFailed = true;
    return 0;
  }
  char translated[2 * 4096];
  size_t done = 0;
  while (done < size) {
    size_t used = 0;
    while (done < size && used + 2 <= sizeof translated) {
      if (data[done] == '\n') translated[used++] = '\r';
      translated[used++] = data[done++];
    }
    if (!writeAll(cookie->fd, translated, used)) {
      cookie->writeFailed = true;
      return 0;
    }
    noteWritten(cookie, translated, used);
  }
  return ssize_t(size);
}

int cookieSeek(void* raw, off64_t* position, int whence) {
  auto* cookie = static_cast<Cookie*>(raw);
  off64_t result = lseek64(cookie->fd, *position, whence);
  if (result < 0) return -1;
  *position = result;
  cookie->endSeen = false;
  if (result != cookie->written) cookie->digest.reset();  // what follows is no longer written in order
  return 0;
}

void forgetReplacement(const Cookie* cookie) {
  Replacements& r = replacements();
  std::lock_guard guard(r.lock);
  std::erase_if(r.cookies, [cookie](const auto& entry) { return entry.second == cookie; });
}

// The record's entry of a replacement file about to be put in place,
// written before it takes its name.
void recordBeforeCommit(const Cookie* cookie) {
  if (!os2::dos::recordingInstallation()) return;
  std::string sha256 = cookie->digest         ? cookie->digest->hex()
                       : cookie->written == 0 ? cookie->heldSha256
                                              : "";
  if (sha256.empty()) sha256 = os2::dos::digestForRecord(cookie->fd, -1);
  os2::dos::recordFileToPlace(cookie->fd, cookie->replacement->target(), sha256);
}

int cookieClose(void* raw) {
  auto* cookie = static_cast<Cookie*>(raw);
  os2::dos::releaseStream(cookie);
  int result = 0;
  if (!cookie->replacement) {
    result = close(cookie->fd);
  } else if (!cookie->commit || cookie->writeFailed) {
    forgetReplacement(cookie);  // closed without commitReplacementStream
    cookie->replacement->discard();
    if (cookie->commit) {
      errno = EIO;
      result = -1;
    }
  } else if (recordBeforeCommit(cookie); int error = cookie->replacement->commit()) {
    os2::dos::noteInstallationFailure();
    errno = error;
    result = -1;
  }
  delete cookie;
  return result;
}

FILE* openStream(Cookie* cookie, const char* cookieMode) {
  cookie_io_functions_t functions{cookieRead, cookieWrite, cookieSeek, cookieClose};
  FILE* stream = fopencookie(cookie, cookieMode, functions);
  if (!stream) {
    int saved = errno;
    if (!cookie->replacement) close(cookie->fd);
    delete cookie;
    errno = saved;
    return nullptr;
  }
  os2::dos::adoptStream(cookie, stream);
  return stream;
}

}  // namespace

FILE* openCookieStream(int fd, bool text, const char* cookieMode) {
  auto* cookie = new (std::nothrow) Cookie{fd, text};
  if (!cookie) {
    close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  return openStream(cookie, cookieMode);
}

FILE* openReplacementStream(std::unique_ptr<hostio::ReplacementFile> file, bool text, std::string sha256) {
  auto* cookie = new (std::nothrow) Cookie{file->fd(), text};
  if (!cookie) {
    errno = ENOMEM;
    return nullptr;
  }
  cookie->replacement = std::move(file);
  cookie->heldSha256 = std::move(sha256);
  if (cookie->heldSha256.empty() && os2::dos::recordingInstallation())
    cookie->digest = std::make_unique<os2::dos::ContentDigest>();
  Replacements& r = replacements();
  std::lock_guard guard(r.lock);  // held until listed, so no commit can miss the stream
  FILE* stream = openStream(cookie, "w");
  if (stream) r.cookies[stream] = cookie;
  return stream;
}

int commitReplacementStream(FILE* stream) {
  Replacements& r = replacements();
  {
    std::lock_guard guard(r.lock);
    auto found = r.cookies.find(stream);
    if (found != r.cookies.end()) {  // else a stream onto a device or FIFO, closed as it is
      found->second->commit = true;
      r.cookies.erase(found);
    }
  }
  return std::fclose(stream);
}

}  // namespace os2::crt
