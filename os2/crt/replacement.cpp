// os2::openReplacement, os2::commitReplacement and os2::openLog: files that
// take their path's place, whole or (a log) at once, never writing through a
// link.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "hostio/replacement_file.h"
#include "hostio/unique_fd.h"
#include "os2/crt.h"
#include "os2/crt/stream_cookie.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/pathmap.h"

namespace os2 {

namespace {

bool writeMode(const char* mode) {
  return mode &&
         (std::strcmp(mode, "w") == 0 || std::strcmp(mode, "wb") == 0 || std::strcmp(mode, "wt") == 0);
}

// Whether a new file may go where `mapped` is (the code of its mapping
// `rc`); false, with errno set, when not.
bool mayGoThere(APIRET rc, const dos::MappedPath& mapped) {
  if (rc == NO_ERROR && !mapped.parentExists) rc = ERROR_PATH_NOT_FOUND;
  if (rc == NO_ERROR && (mapped.isDirectory || mapped.isRoot)) rc = ERROR_ACCESS_DENIED;
  if (rc == NO_ERROR) return true;
  errno = dos::errnoFromApiret(rc);
  return false;
}

bool isDeviceOrFifo(const dos::MappedPath& mapped) {
  struct stat existing;
  return mapped.exists && lstat(mapped.hostPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
         !S_ISLNK(existing.st_mode);
}

// The checks every write stream's open makes first: a cancellation point, a write mode.
bool writeCall(const char* mode) {
  dos::cancelPoint();
  if (writeMode(mode)) return true;
  errno = EINVAL;
  return false;
}

// The checks above, and a target that maps.
bool writeTarget(const char* path, const char* mode, dos::MappedPath& mapped) {
  return writeCall(mode) && mayGoThere(dos::mapPath(path, mapped), mapped);
}

// openReplacement of a target mapped and checked.
FILE* openReplacementAt(const dos::MappedPath& mapped, const char* path, const char* mode) {
  if (isDeviceOrFifo(mapped)) return os2::fopen(path, mode);  // written into as it is, never replaced
  auto file = std::make_unique<hostio::ReplacementFile>();
  // A target that the mapping found missing is not looked at again.
  if (int error = file->create(mapped.hostPath, 0666, hostio::ReplacementFile::kMayGrow, !mapped.exists)) {
    errno = error;
    return nullptr;
  }
  return crt::openReplacementStream(std::move(file), mode[1] != 'b');
}

}  // namespace

FILE* openReplacement(const char* path, const char* mode) {
  dos::MappedPath mapped;
  if (!writeTarget(path, mode, mapped)) return nullptr;
  return openReplacementAt(mapped, path, mode);
}

FILE* openReplacement(const FileDirectory& directory, const char* name, const char* mode) {
  if (!writeCall(mode)) return nullptr;
  if (!directory.mapped || !name) {
    errno = EINVAL;
    return nullptr;
  }
  dos::MappedPath mapped;
  if (!mayGoThere(dos::mapPathIn(*directory.mapped, name, mapped), mapped)) return nullptr;
  return openReplacementAt(mapped, mapped.fullName.c_str(), mode);
}

FILE* openLog(const char* path, const char* mode) {
  dos::MappedPath mapped;
  if (!writeTarget(path, mode, mapped)) return nullptr;
  const bool text = mode[1] != 'b';
  struct stat existing;
  if (lstat(mapped.hostPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if ((existing.st_mode & 0222) == 0) {
      errno = EACCES;  // the read-only attribute
      return nullptr;
    }
    // Never blocking, never through a link: a FIFO put there since the look
    // fails the open, a link is replaced below.
    hostio::UniqueFd fd(
        open(mapped.hostPath.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (fd && fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode))
      return crt::openCookieStream(fd.release(), text, "w");
    if (fd || errno != ELOOP) {
      if (fd) errno = EACCES;
      return nullptr;
    }
  }
  // Nothing there, or a link: a new file takes the name at once.
  hostio::ReplacementFile file;
  int fd = -1;
  int error = file.create(mapped.hostPath);
  if (!error) error = file.publish(&fd);
  if (error) {
    errno = error == EEXIST ? EACCES : error;
    return nullptr;
  }
  return crt::openCookieStream(fd, text, "w");
}

int commitReplacement(FILE* stream) { return crt::commitReplacementStream(stream); }

}  // namespace os2
