// os2::openDirectory and os2::nameState: a directory looked up once for the
// many files made in it.
#include <cerrno>
#include <memory>

#include "os2/crt.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/pathmap.h"

namespace os2 {

// Maps the path once and stores the result in `directory`, so that nameState can map names against
// it; on failure `directory` stays as it was, errno is set and -1 returned.
int openDirectory(const char* path, FileDirectory* directory) {
  dos::cancelPoint();
  auto mapped = std::make_shared<dos::MappedPath>();
  APIRET rc = dos::mapPath(path, *mapped);
  // Mapping can succeed for a path that does not exist, so that case becomes an error here.
  if (rc == NO_ERROR && !mapped->exists) rc = ERROR_PATH_NOT_FOUND;
  if (rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return -1;
  }
  if (!mapped->isDirectory || !mapped->statusKnown) {
    errno = ENOTDIR;
    return -1;
  }
  directory->mapped = std::move(mapped);
  return 0;
}

// Returns the errno value itself, not -1: 0 means the name is free, and a `directory` not yet
// filled gives EINVAL.
int nameState(const FileDirectory& directory, const char* name) {
  dos::cancelPoint();
  if (!directory.mapped || !name) return EINVAL;
  dos::MappedPath mapped;
  if (APIRET rc = dos::mapPathIn(*directory.mapped, name, mapped); rc != NO_ERROR)
    return dos::errnoFromApiret(rc);
  return mapped.exists ? EEXIST : 0;
}

}  // namespace os2
