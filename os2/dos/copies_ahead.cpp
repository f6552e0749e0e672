#include "os2/dos/copies_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "hostio/unique_fd.h"
#include "os2/dos/errors.h"
#include "os2/dos/kernel_copy.h"
#include "os2/dos/pathmap.h"

namespace {

struct Prepared {
  std::string sourceHost;
  struct stat source;
  std::unique_ptr<hostio::ReplacementFile> file;
};

struct Store {
  std::mutex lock;
  std::map<std::string, Prepared> byTarget;  // by the host path of the target
};

Store& store() {
  static Store& instance = *new Store;  // never destroyed: threads may outlive it
  return instance;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
         sameTime(a.st_ctim, b.st_ctim);
}

}  // namespace

namespace os2 {

APIRET prepareCopy(PCSZ source, PCSZ target, const std::atomic<bool>& stop) {
  dos::MappedPath from, to;
  if (APIRET rc = dos::mapPath(source, from); rc != NO_ERROR) return rc;
  if (!from.exists) return dos::missingCode(from);
  if (APIRET rc = dos::openCode(from); rc != NO_ERROR) return rc;
  if (APIRET rc = dos::mapPath(target, to); rc != NO_ERROR) return rc;
  if (!to.parentExists) return ERROR_PATH_NOT_FOUND;
  if (to.isDirectory || to.isOther) return ERROR_ACCESS_DENIED;

  const hostio::UniqueFd in(open(from.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in) return dos::apiretFromErrno(errno);
  Prepared prepared{from.hostPath, {}, std::make_unique<hostio::ReplacementFile>()};
  if (fstat(in.get(), &prepared.source) != 0) return dos::apiretFromErrno(errno);
  if (!S_ISREG(prepared.source.st_mode)) return ERROR_OPEN_FAILED;
  if (stop) return ERROR_INTERRUPT;
  if (int error = prepared.file->create(to.hostPath, 0600, prepared.source.st_size)) {
    return error == ENOENT ? ERROR_PATH_NOT_FOUND : dos::apiretFromErrno(error);
  }
  if (APIRET rc = dos::copyContents(in.get(), prepared.file->fd()); rc != NO_ERROR) return rc;
  if (stop) return ERROR_INTERRUPT;
  Store& s = store();
  std::lock_guard guard(s.lock);
  s.byTarget[to.hostPath] = std::move(prepared);
  return NO_ERROR;
}

bool filePresent(PCSZ path) {
  dos::MappedPath mapped;
  return dos::mapPath(path, mapped) == NO_ERROR && mapped.exists && !mapped.isDirectory && !mapped.isOther;
}

bool discardPreparedCopies() {
  std::map<std::string, Prepared> dropped;
  {
    Store& s = store();
    std::lock_guard guard(s.lock);
    dropped.swap(s.byTarget);
  }
  return !dropped.empty();  // the files go with `dropped`
}

}  // namespace os2

namespace os2::dos {

std::unique_ptr<hostio::ReplacementFile> takePreparedCopy(const std::string& sourceHost, const struct stat& source,
                                                          const std::string& targetHost) {
  Prepared prepared;
  {
    Store& s = store();
    std::lock_guard guard(s.lock);
    auto found = s.byTarget.find(targetHost);
    if (found == s.byTarget.end()) return nullptr;
    prepared = std::move(found->second);
    s.byTarget.erase(found);
  }
  if (prepared.sourceHost != sourceHost || !sameFile(prepared.source, source)) return nullptr;  // dropped here
  return std::move(prepared.file);
}

}  // namespace os2::dos
