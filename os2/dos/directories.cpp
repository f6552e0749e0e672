// DosCreateDir, DosDeleteDir and DosDelete.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "hostio/written_file_systems.h"
#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/own_directories.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/platform.h"
#include "os2/dos/trace.h"

namespace {

// The host directory that holds `path`.
std::string parentOf(const std::string& path) {
  // "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// OS/2 refuses to remove the current directory of any drive.
bool isCurrentDirectory(const os2::dos::MappedPath& mapped) {
  os2::dos::DriveState state = os2::dos::driveState(mapped.drive);
  std::string current = state.currentDir;
  std::string candidate = mapped.fullName.substr(3);
  // A directory above the current one counts too, since removing it would take the current one
  // along. With "OS2\APPS" current, "OS2" matches because a backslash follows the prefix, while
  // "OS" does not because a "2" follows. A candidate longer than the current directory can be
  // neither, and the size test also keeps the index below in range.
  if (current.size() < candidate.size()) return false;
  bool prefix = os2::dos::sameName(current.substr(0, candidate.size()), candidate);
  return prefix && (current.size() == candidate.size() || current[candidate.size()] == '\\');
}

}  // namespace

APIRET DosCreateDir(PCSZ pszDirName, [[maybe_unused]] PEAOP2 peaop2) {
  OS2_TRACE(dos, DosCreateDir, pszDirName, peaop2);
  os2::dos::cancelPoint();
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszDirName, mapped);
  if (rc != NO_ERROR) return rc;
  // Anything under that name refuses the call, a file as well as a directory. The extended
  // attributes in peaop2 are traced and otherwise ignored.
  if (mapped.exists) return ERROR_ACCESS_DENIED;
  if (!mapped.parentExists) return ERROR_PATH_NOT_FOUND;
  // The process's umask narrows the 0777. ENOENT here means that the parent went away after
  // mapPath had seen it.
  if (mkdir(mapped.hostPath.c_str(), 0777) != 0) {
    os2::dos::noteInstallationFailure();
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : os2::dos::apiretFromErrno(errno);
  }
  // lstat and the S_ISDIR test make sure that a real directory is noted, not a link that took its
  // place meanwhile.
  struct stat made;
  if (lstat(mapped.hostPath.c_str(), &made) == 0 && S_ISDIR(made.st_mode)) os2::dos::noteOwnDirectory(made);
  // Its name in its parent (what goes into it later notes it in turn).
  hostio::noteWrittenDirectory(parentOf(mapped.hostPath));
  os2::dos::recordCreatedDirectory(mapped.hostPath);
  return NO_ERROR;
}

APIRET DosDeleteDir(PCSZ pszDirName) {
  OS2_TRACE(dos, DosDeleteDir, pszDirName);
  os2::dos::cancelPoint();
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszDirName, mapped);
  if (rc != NO_ERROR) return rc;
  if (!mapped.exists || !mapped.isDirectory) return ERROR_PATH_NOT_FOUND;
  // Must precede the current directory test, which compares names below the root and has nothing
  // to compare for the root itself.
  if (mapped.isRoot) return ERROR_ACCESS_DENIED;
  if (isCurrentDirectory(mapped)) return ERROR_CURRENT_DIRECTORY;
  // The status identifies the directory to forgetOwnDirectory and has to be taken before rmdir,
  // because afterwards there is nothing left to ask.
  struct stat removed;
  if (lstat(mapped.hostPath.c_str(), &removed) == 0) os2::dos::forgetOwnDirectory(removed);
  if (rmdir(mapped.hostPath.c_str()) != 0) {
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : os2::dos::apiretFromErrno(errno);
  }
  return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFileName) {
  OS2_TRACE(dos, DosDelete, pszFileName);
  os2::dos::cancelPoint();
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszFileName, mapped);
  if (rc != NO_ERROR) return rc;
  if (!mapped.exists) return missingCode(mapped);
  struct stat info;
  // lstat judges a link by itself, and unlink then removes the link and leaves its target alone.
  // The write bits are tested here because the host's unlink looks at the permissions of the
  // directory, not of the file: mode 0444 has none of 0222 and is refused, 0644 passes.
  if (lstat(mapped.hostPath.c_str(), &info) != 0) return os2::dos::apiretFromErrno(errno);
  // Directories and read-only files are not deleted.
  if (S_ISDIR(info.st_mode) || (!S_ISLNK(info.st_mode) && (info.st_mode & 0222) == 0))
    return ERROR_ACCESS_DENIED;
  if (unlink(mapped.hostPath.c_str()) != 0) return os2::dos::apiretFromErrno(errno);
  return NO_ERROR;
}
