// OS/2 path texts to host paths.
//
// "\" and "/" both separate, the drive letter folds, and every component is
// looked up without regard to case (A to Z) while the case found on disk is
// kept; components that do not exist keep the case given. "." and ".."
// resolve on the OS/2 side and never climb above the drive's root, and a
// symbolic link that leads out of the drive's host directory is refused, so
// no mapped path reaches outside the drive it names.
#pragma once

#include <sys/stat.h>

#include <string>

#include "os2/dos.h"

namespace os2::dos {

struct MappedPath {
  int drive = 0;
  std::string fullName;  // "C:\DIR\NAME", in the case found on disk where it exists
  std::string hostPath;
  std::string lastName;  // the last component, empty for the root
  bool isRoot = false;
  bool parentExists = false;  // every directory above the last component exists
  bool exists = false;        // the whole path exists (the root always does)
  bool isDirectory = false;   // it exists and is a directory
  // It exists and is neither a regular file nor a directory (a FIFO, a socket,
  // a device node). OS/2 has no such files: they are never opened.
  bool isOther = false;
  // The status of what it names (a link followed), as the mapping found it.
  bool statusKnown = false;
  struct statx status {};
};

enum class Wildcards { kRefuse, kInLastComponent };

// NO_ERROR, or: 87 for a null path, 206 for a path or component over the
// limits, 123 for a name that cannot be mapped, 15 for a drive that is not
// mapped, 21 when the drive's host directory is missing, 5 for a link
// leading out of the drive. A missing file or directory is not an error
// here: see parentExists and exists.
APIRET mapPath(PCSZ path, MappedPath& out, Wildcards wildcards = Wildcards::kRefuse);

// The path of `name` in `directory`, a mapped path that is a directory, as
// mapPath gives it for the directory's path and the name joined: only the
// name is looked up, for the many files made in one directory. The name is
// one component: no separators, no wildcards, not "." or "..".
APIRET mapPathIn(const MappedPath& directory, const std::string& name, MappedPath& out);

// The usual code for a mapped path that must exist: 3 when a directory above
// it is missing, 2 when only the last component is.
inline APIRET missingCode(const MappedPath& mapped) {
  return mapped.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// The code for a mapped path that is to be opened as a file: OS/2 cannot
// open what is neither a file nor a directory (110), nor a directory as a
// file (5). NO_ERROR for a regular file or a path that does not exist.
inline APIRET openCode(const MappedPath& mapped) {
  if (mapped.isOther) return ERROR_OPEN_FAILED;
  return mapped.isDirectory ? ERROR_ACCESS_DENIED : NO_ERROR;
}

// A status as statx took it, as stat gives it.
struct stat statFromStatx(const struct statx& full);

// Case-insensitive comparison of the letters A to Z only.
bool sameName(const std::string& a, const std::string& b);

// Whether a name has * or ?.
bool hasWildcards(const std::string& name);

// Whether a host name can be one component of an OS/2 path: short enough,
// and without the characters that OS/2 refuses in a name.
bool representableName(const std::string& name);

}  // namespace os2::dos
