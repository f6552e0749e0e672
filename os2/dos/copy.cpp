// DosCopy of one file. A new or replaced target is written as a new file
// beside it and put in its place only when complete (hostio/replacement_file.h),
// so a failure or a kill never leaves a half-written file under the target's
// name, and a link at the target is replaced, never written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "hostio/replacement_file.h"
#include "hostio/unique_fd.h"
#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/kernel_copy.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/trace.h"

namespace {

// Cuts an appended target back to its old end unless the append completed.
struct AppendGuard {
  int fd;
  off_t end;
  bool completed = false;
  ~AppendGuard() {
    if (!completed && ftruncate(fd, end) != 0) {
      // Nothing more can be done; the copy already reports its failure.
    }
  }
};

APIRET appendTo(int in, const std::string& target) {
  const hostio::UniqueFd out(open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!out) return os2::dos::apiretFromErrno(errno);
  off_t end = lseek(out.get(), 0, SEEK_END);
  if (end < 0) return os2::dos::apiretFromErrno(errno);
  AppendGuard guard{out.get(), end};
  APIRET rc = os2::dos::copyContents(in, out.get());
  guard.completed = rc == NO_ERROR;
  return rc;
}

// Puts a new file with the source's content, permissions and times in place.
APIRET replace(int in, const struct stat& source, const std::string& target) {
  hostio::ReplacementFile out;
  int error = out.create(target, 0600, source.st_size);
  if (error != 0) return error == ENOENT ? ERROR_PATH_NOT_FOUND : os2::dos::apiretFromErrno(error);
  APIRET rc = os2::dos::copyContents(in, out.fd());
  if (rc != NO_ERROR) return rc;
  os2::dos::copyModeAndTimes(out.fd(), source);
  os2::dos::recordFileToPlace(out.fd(), target, os2::dos::digestForRecord(out.fd(), source.st_size));
  error = out.commit();
  if (error != 0) os2::dos::noteInstallationFailure();
  return error == 0 ? NO_ERROR : os2::dos::apiretFromErrno(error);
}

// The platform's read-only attribute: no write permission for anyone.
bool readOnly(const struct stat& info) { return (info.st_mode & 0222) == 0; }

}  // namespace

APIRET DosCopy(PCSZ pszSource, PCSZ pszTarget, ULONG ulOption) {
  OS2_TRACE(dos, DosCopy, pszSource, pszTarget, ulOption);
  os2::dos::cancelPoint();
  if (ulOption & ~static_cast<ULONG>(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS))
    return ERROR_INVALID_PARAMETER;
  os2::dos::MappedPath source, target;
  APIRET rc = os2::dos::mapPath(pszSource, source);
  if (rc != NO_ERROR) return rc;
  if (!source.exists) return missingCode(source);
  // Trees are not copied, and what is neither a file nor a directory is never opened.
  if (APIRET code = os2::dos::openCode(source); code != NO_ERROR) return code;
  rc = os2::dos::mapPath(pszTarget, target);
  if (rc != NO_ERROR) return rc;
  if (target.isDirectory) return ERROR_ACCESS_DENIED;  // a directory where the file goes stays as it is
  if (!target.parentExists) return ERROR_PATH_NOT_FOUND;
  if (target.isOther) return ERROR_OPEN_FAILED;

  struct stat sourceInfo, targetInfo;
  // Non-blocking, so that a FIFO put there since never blocks.
  const hostio::UniqueFd in(open(source.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in) return os2::dos::apiretFromErrno(errno);
  if (fstat(in.get(), &sourceInfo) != 0) return os2::dos::apiretFromErrno(errno);
  if (!S_ISREG(sourceInfo.st_mode)) return ERROR_OPEN_FAILED;
  // lstat: a link at the target is the target's own entry, replaced like a file.
  if (target.exists && lstat(target.hostPath.c_str(), &targetInfo) == 0) {
    if (targetInfo.st_ino == sourceInfo.st_ino && targetInfo.st_dev == sourceInfo.st_dev)
      return ERROR_SHARING_VIOLATION;
    if (readOnly(targetInfo)) return ERROR_ACCESS_DENIED;  // neither replaced nor appended to
    if (ulOption & DCPY_APPEND) return appendTo(in.get(), target.hostPath);
    if (!(ulOption & DCPY_EXISTING)) return ERROR_ACCESS_DENIED;
  }
  return replace(in.get(), sourceInfo, target.hostPath);
}
