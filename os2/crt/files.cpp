// os2::fopen, os2::remove and os2::rename: the C runtime's calls on OS/2 paths.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hostio/unique_fd.h"
#include "os2/crt.h"
#include "os2/crt/stream_cookie.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/pathmap.h"

namespace os2 {

namespace {

struct OpenMode {
  int flags = 0;
  bool text = true;
  std::string cookieMode;
};

bool parseMode(const char* mode, OpenMode& out) {
  if (!mode || !*mode) return false;
  bool update = false;
  bool exclusive = false;
  for (const char* c = mode + 1; *c; ++c) {
    switch (*c) {
      case '+':
        update = true;
        break;
      case 'b':
        out.text = false;
        break;
      case 't':
        out.text = true;
        break;
      case 'x':
        exclusive = true;
        break;
      case 'e':
      case 'm':
      case 'c':
        break;
      default:
        return false;
    }
  }
  int access = update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
  switch (mode[0]) {
    case 'r':
      out.flags = access;
      break;
    case 'w':
      out.flags = access | O_CREAT | O_TRUNC;
      break;
    case 'a':
      out.flags = access | O_CREAT | O_APPEND;
      break;
    default:
      return false;
  }
  if (exclusive && mode[0] != 'r') out.flags |= O_EXCL;
  out.flags |= O_CLOEXEC;
  out.cookieMode = std::string(1, mode[0]) + (update ? "+" : "");
  return true;
}

// Maps path; fills errno and returns false when the mapping fails or, with
// mustExist, when there is nothing at the path.
bool mapForCall(const char* path, dos::MappedPath& mapped, bool mustExist) {
  APIRET rc = dos::mapPath(path, mapped);
  if (rc == NO_ERROR && mustExist && !mapped.exists) rc = dos::missingCode(mapped);
  if (rc == NO_ERROR && !mapped.parentExists) rc = ERROR_PATH_NOT_FOUND;
  if (rc == NO_ERROR) return true;
  errno = dos::errnoFromApiret(rc);
  return false;
}

// Opens only a regular file, as OS/2 knows no other kind: a directory fails
// with EACCES (5), a FIFO or a device with ENXIO (110). The open itself never
// waits, so a FIFO put in place after the mapping cannot block either; the
// descriptor is still non-blocking, which a regular file does not heed.
int openRegularFileAsIs(const dos::MappedPath& mapped, int flags, struct stat& info) {
  if (APIRET rc = dos::openCode(mapped); rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return -1;
  }
  hostio::UniqueFd fd(open(mapped.hostPath.c_str(), flags | O_NONBLOCK, 0666));
  if (!fd) return -1;
  int error = 0;
  if (fstat(fd.get(), &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EACCES : ENXIO;
  }
  if (error == 0) return fd.release();
  fd.reset();
  errno = error;
  return -1;
}

// The same, blocking as usual; `info` gets the status of what was opened.
int openRegularFile(const dos::MappedPath& mapped, int flags, struct stat& info) {
  hostio::UniqueFd fd(openRegularFileAsIs(mapped, flags, info));
  if (!fd) return -1;
  int status = fcntl(fd.get(), F_GETFL);
  if (status >= 0 && fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == 0) return fd.release();
  int error = errno;
  fd.reset();
  errno = error;
  return -1;
}

// The last component of an OS/2 path exactly as the caller wrote it.
std::string givenLastName(const char* path) {
  const char* last = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') last = c + 1;
  }
  return last;
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
  dos::cancelPoint();
  OpenMode parsed;
  if (!parseMode(mode, parsed)) {
    errno = EINVAL;
    return nullptr;
  }
  dos::MappedPath mapped;
  if (!mapForCall(path, mapped, !(parsed.flags & O_CREAT))) return nullptr;
  struct stat info;
  int fd = openRegularFile(mapped, parsed.flags, info);
  if (fd < 0) return nullptr;
  if (!(parsed.flags & O_CREAT) && strcasecmp(mapped.lastName.c_str(), "setup.ini") == 0)
    dos::noteInstallationScript(mapped.hostPath);
  return crt::openCookieStream(fd, parsed.text, parsed.cookieMode.c_str());
}

FILE* openForReading(const char* path, struct stat* status) {
  dos::cancelPoint();
  dos::MappedPath mapped;
  if (!mapForCall(path, mapped, true)) return nullptr;
  const int fd = openRegularFile(mapped, O_RDONLY | O_CLOEXEC, *status);
  if (fd < 0) return nullptr;
  if (strcasecmp(mapped.lastName.c_str(), "setup.ini") == 0) dos::noteInstallationScript(mapped.hostPath);
  return crt::openCookieStream(fd, false, "r");
}

int stat(const char* path, struct stat* status) {
  dos::cancelPoint();
  dos::MappedPath mapped;
  if (!mapForCall(path, mapped, true)) return -1;
  if (!mapped.statusKnown) {  // a link that leads nowhere
    errno = ENOENT;
    return -1;
  }
  *status = dos::statFromStatx(mapped.status);
  return 0;
}

long fileLength(const char* path, struct stat* status) {
  dos::cancelPoint();
  dos::MappedPath mapped;
  if (!mapForCall(path, mapped, true)) return -1;
  if (APIRET rc = dos::openCode(mapped); rc != NO_ERROR) {
    errno = dos::errnoFromApiret(rc);
    return -1;
  }
  // The mapping has found a regular file and its status (none: a link that
  // leads nowhere); whether it may be opened for reading is asked without
  // opening it, in one call instead of three.
  if (!mapped.statusKnown || !S_ISREG(mapped.status.stx_mode)) {
    errno = ENOENT;
    return -1;
  }
  if (faccessat(AT_FDCWD, mapped.hostPath.c_str(), R_OK, AT_EACCESS) != 0) return -1;
  if (status) *status = dos::statFromStatx(mapped.status);
  return long(mapped.status.stx_size);
}

int remove(const char* path) {
  dos::cancelPoint();
  dos::MappedPath mapped;
  if (!mapForCall(path, mapped, true)) return -1;
  if (mapped.isRoot) {
    errno = EACCES;
    return -1;
  }
  return mapped.isDirectory ? rmdir(mapped.hostPath.c_str()) : unlink(mapped.hostPath.c_str());
}

int rename(const char* oldPath, const char* newPath) {
  dos::cancelPoint();
  dos::MappedPath from;
  dos::MappedPath to;
  if (!mapForCall(oldPath, from, true) || !mapForCall(newPath, to, false)) return -1;
  std::string target = to.hostPath;
  struct stat fromInfo, toInfo;
  if (to.exists && ::stat(from.hostPath.c_str(), &fromInfo) == 0 &&
      ::stat(to.hostPath.c_str(), &toInfo) == 0 && fromInfo.st_ino == toInfo.st_ino &&
      fromInfo.st_dev == toInfo.st_dev) {
    // Only the letter case changes: take the name as written.
    target = to.hostPath.substr(0, to.hostPath.size() - to.lastName.size()) + givenLastName(newPath);
  }
  return ::rename(from.hostPath.c_str(), target.c_str());
}

APIRET apiretFromErrno(int error) { return dos::apiretFromErrno(error); }

}  // namespace os2
