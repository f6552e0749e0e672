// os2::openReplacementCopy: a copy of a file made ahead of the moment it is
// to take its target's place, for a caller that works ahead of its turns.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "hostio/replacement_file.h"
#include "hostio/unique_fd.h"
#include "os2/crt.h"
#include "os2/crt/stream_cookie.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/kernel_copy.h"
#include "os2/dos/pathmap.h"

namespace os2 {

namespace {

// The source opened for reading as DosCopy opens it, and its status.
hostio::UniqueFd openSource(const char* path, struct stat& status) {
  dos::MappedPath mapped;
  APIRET rc = dos::mapPath(path, mapped);
  if (rc == NO_ERROR && !mapped.exists) rc = dos::missingCode(mapped);
  if (rc == NO_ERROR) rc = dos::openCode(mapped);
  if (rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return {};
  }
  // Non-blocking, so that a FIFO put there since never blocks.
  hostio::UniqueFd in(open(mapped.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in) return {};
  if (fstat(in.get(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode)) {
    errno = ENXIO;
    return {};
  }
  return in;
}

// Whether a new file may take the place of a target mapped with the code `rc`.
bool mayReplace(APIRET rc, const dos::MappedPath& mapped) {
  if (rc == NO_ERROR && !mapped.parentExists) rc = ERROR_PATH_NOT_FOUND;
  if (rc == NO_ERROR && (mapped.isDirectory || mapped.isRoot)) rc = ERROR_ACCESS_DENIED;
  if (rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return false;
  }
  if (mapped.isOther) {
    errno = EEXIST;
    return false;
  }
  return true;
}

// The copy of the source opened as `in` (of status `status`) into a new file for `target`.
FILE* copyInto(hostio::UniqueFd in, const struct stat& status, const dos::MappedPath& target,
               struct stat* sourceStatus) {
  auto file = std::make_unique<hostio::ReplacementFile>();
  // A target that the mapping found missing is not looked at again.
  if (int error = file->create(target.hostPath, 0600, status.st_size, !target.exists)) {
    errno = error;
    return nullptr;
  }
  // The size it had is enough: a source that changes meanwhile is not the
  // file that the caller takes the copy for.
  if (APIRET rc = dos::copyContents(in.get(), file->fd(), status.st_size); rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return nullptr;
  }
  dos::copyModeAndTimes(file->fd(), status);
  // The record's digest of the copy, taken here beside the installation.
  std::string sha256 = dos::digestForRecord(file->fd(), status.st_size);
  FILE* stream = crt::openReplacementStream(std::move(file), false, std::move(sha256));
  if (stream) *sourceStatus = status;
  return stream;
}

}  // namespace

FILE* openReplacementCopy(const char* source, const char* target, struct stat* sourceStatus) {
  dos::cancelPoint();
  struct stat status;
  hostio::UniqueFd in = openSource(source, status);
  if (!in) return nullptr;
  dos::MappedPath mapped;
  if (!mayReplace(dos::mapPath(target, mapped), mapped)) return nullptr;
  return copyInto(std::move(in), status, mapped, sourceStatus);
}

FILE* openReplacementCopy(const char* source, const FileDirectory& directory, const char* name,
                          struct stat* sourceStatus) {
  dos::cancelPoint();
  if (!directory.mapped || !name) {
    errno = EINVAL;
    return nullptr;
  }
  struct stat status;
  hostio::UniqueFd in = openSource(source, status);
  if (!in) return nullptr;
  dos::MappedPath mapped;
  if (!mayReplace(dos::mapPathIn(*directory.mapped, name, mapped), mapped)) return nullptr;
  return copyInto(std::move(in), status, mapped, sourceStatus);
}

}  // namespace os2
