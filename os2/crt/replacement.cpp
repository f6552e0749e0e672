// os2::openReplacement and os2::commitReplacement: a file written whole
// beside its target, then put in place.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "hostio/replacement_file.h"
#include "os2/crt.h"
#include "os2/crt/stream_cookie.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/pathmap.h"

namespace os2 {

FILE* openReplacement(const char* path, const char* mode) {
  dos::cancelPoint();
  if (!mode || (std::strcmp(mode, "w") != 0 && std::strcmp(mode, "wb") != 0 && std::strcmp(mode, "wt") != 0)) {
    errno = EINVAL;
    return nullptr;
  }
  dos::MappedPath mapped;
  APIRET rc = dos::mapPath(path, mapped);
  if (rc == NO_ERROR && !mapped.parentExists) rc = ERROR_PATH_NOT_FOUND;
  if (rc == NO_ERROR && (mapped.isDirectory || mapped.isRoot)) rc = ERROR_ACCESS_DENIED;
  if (rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return nullptr;
  }
  struct stat existing;
  if (mapped.exists && lstat(mapped.hostPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISLNK(existing.st_mode))
    return os2::fopen(path, mode);  // a device or FIFO is written into as it is, never replaced
  auto file = std::make_unique<hostio::ReplacementFile>();
  if (int error = file->create(mapped.hostPath)) {
    errno = error;
    return nullptr;
  }
  return crt::openReplacementStream(std::move(file), mode[1] != 'b');
}

int commitReplacement(FILE* stream) { return crt::commitReplacementStream(stream); }

}  // namespace os2
