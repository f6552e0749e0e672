#include "os2/dos/pathmap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "hostio/unique_dir.h"
#include "os2/dos/own_directories.h"
#include "os2/dos/platform.h"

namespace os2::dos {

namespace {

char foldLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool forbidden(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == ':';
}

std::vector<std::string> splitComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (isSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// One statx in place of lstat or stat, the status as both give it and, in
// `full`, what DosQueryPathInfo reports too (the creation time).
bool statusOf(const std::string& path, bool followLink, struct stat& info, struct statx& full) {
  if (statx(AT_FDCWD, path.c_str(), followLink ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
            &full) != 0)
    return false;
  info = statFromStatx(full);
  return true;
}

// The entry of directory dir (whose stat is dirInfo, when known) that names
// the same file as name, and its lstat; exact matches win (one lstat, no
// directory read), then the first in byte order among the folded matches.
bool findEntry(const std::string& dir, const struct stat* dirInfo, const std::string& name,
               std::string& found, struct stat& info, struct statx& full) {
  if (statusOf(dir + "/" + name, false, info, full)) {
    found = name;
    return true;
  }
  if (errno == ENOENT && dirInfo && missingFromOwnDirectory(*dirInfo, name)) return false;
  bool any = false;
  {
    const hostio::UniqueDir stream(opendir(dir.c_str()));
    if (!stream) return false;
    while (dirent* entry = readdir(stream.get())) {
      if (std::strlen(entry->d_name) != name.size())
        continue;  // no folded match; spares a copy of every entry
      std::string candidate = entry->d_name;
      if (candidate == "." || candidate == ".." || !sameName(candidate, name)) continue;
      if (!any || candidate < found) found = candidate;
      any = true;
    }
  }
  return any && statusOf(dir + "/" + found, false, info, full);
}

bool within(const std::string& path, const std::string& root) {
  return root == "/" || path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The resolved path of a drive's host root, computed once per root and
// computed again only when the root names another directory than before.
bool resolvedRoot(const std::string& root, const struct stat& rootInfo, std::string& resolved) {
  struct Entry {
    dev_t device;
    ino_t inode;
    std::string resolved;
  };
  static std::mutex lock;
  static auto& cache = *new std::map<std::string, Entry>;  // never destroyed: threads may outlive it
  std::lock_guard guard(lock);
  auto known = cache.find(root);
  if (known != cache.end() && known->second.device == rootInfo.st_dev &&
      known->second.inode == rootInfo.st_ino) {
    resolved = known->second.resolved;
    return true;
  }
  char buffer[PATH_MAX];
  if (!realpath(root.c_str(), buffer)) return false;
  resolved = buffer;
  cache[root] = Entry{rootInfo.st_dev, rootInfo.st_ino, resolved};
  return true;
}

// The deepest existing part of host must resolve inside the drive's root.
// Only a symbolic link below the root can lead out of it, so a walk that met
// none needs no resolving at all.
APIRET checkContainment(const std::string& root, const struct stat& rootInfo, const std::string& existing,
                        bool linkSeen, bool lastIsLink) {
  if (root == "/" || !linkSeen) return NO_ERROR;
  std::string resolvedRootPath;
  char resolved[PATH_MAX];
  if (!resolvedRoot(root, rootInfo, resolvedRootPath)) return ERROR_NOT_READY;
  if (!realpath(existing.c_str(), resolved)) return lastIsLink ? ERROR_ACCESS_DENIED : NO_ERROR;
  return within(resolved, resolvedRootPath) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

}  // namespace

struct stat statFromStatx(const struct statx& full) {
  struct stat info = {};
  info.st_dev = makedev(full.stx_dev_major, full.stx_dev_minor);
  info.st_ino = full.stx_ino;
  info.st_mode = full.stx_mode;
  info.st_nlink = full.stx_nlink;
  info.st_uid = full.stx_uid;
  info.st_gid = full.stx_gid;
  info.st_size = off_t(full.stx_size);
  info.st_blocks = blkcnt_t(full.stx_blocks);
  info.st_atim = {full.stx_atime.tv_sec, full.stx_atime.tv_nsec};
  info.st_mtim = {full.stx_mtime.tv_sec, full.stx_mtime.tv_nsec};
  info.st_ctim = {full.stx_ctime.tv_sec, full.stx_ctime.tv_nsec};
  return info;
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldLetter(a[i]) != foldLetter(b[i])) return false;
  }
  return true;
}

bool hasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool representableName(const std::string& name) {
  if (name.empty() || name.size() >= CCHMAXPATHCOMP) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("\\:*?\"<>|", c)) return false;
  }
  return true;
}

APIRET mapPath(PCSZ path, MappedPath& out, Wildcards wildcards) {
  out = MappedPath{};
  if (!path) return ERROR_INVALID_PARAMETER;
  size_t length = strnlen(path, CCHMAXPATH);
  if (length >= CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;
  std::string text(path, length);

  int drive = currentDrive();
  if (text.size() >= 2 && text[1] == ':') {
    drive = driveFromLetter(text[0]);
    if (!drive) return ERROR_INVALID_NAME;
    text.erase(0, 2);
  }
  for (unsigned char c : text) {
    if (forbidden(c)) return ERROR_INVALID_NAME;
  }
  DriveState state = driveState(drive);
  if (!state.mapped) return ERROR_INVALID_DRIVE;

  std::vector<std::string> parts;
  if (text.empty() || !isSeparator(text[0])) parts = splitComponents(state.currentDir);
  std::vector<std::string> given = splitComponents(text);
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& part = given[i];
    if (part.size() >= CCHMAXPATHCOMP) return ERROR_FILENAME_EXCED_RANGE;
    bool last = i + 1 == given.size();
    if (hasWildcards(part) && !(last && wildcards == Wildcards::kInLastComponent)) return ERROR_INVALID_NAME;
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }

  // The root is asked only when no entry below it was found: one that is
  // found proves the root a directory.
  struct stat rootInfo;
  bool rootStated = false;
  auto rootIsDirectory = [&] {
    rootStated = true;
    return stat(state.hostRoot.c_str(), &rootInfo) == 0 && S_ISDIR(rootInfo.st_mode);
  };
  if (parts.empty() && !rootIsDirectory()) return ERROR_NOT_READY;

  out.drive = drive;
  out.fullName = std::string(1, static_cast<char>('@' + drive)) + ":\\";
  std::string host = state.hostRoot == "/" ? "" : state.hostRoot;
  std::string existing = state.hostRoot;
  bool allFound = true;   // every component so far exists
  bool directory = true;  // and the last of them is a directory
  bool other = false;     // or neither a directory nor a regular file
  bool lastIsLink = false;
  bool linkSeen = false;   // some component found is a symbolic link
  struct stat parentInfo;  // the stat of the directory the next component is looked up in
  bool parentKnown = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string name = parts[i];
    if (last) out.parentExists = allFound && directory;
    std::string actual;
    struct stat info;
    struct statx full;
    if (allFound && directory && !(last && hasWildcards(name)) &&
        findEntry(host.empty() ? "/" : host, parentKnown ? &parentInfo : nullptr, name, actual, info, full)) {
      name = actual;
      existing = host + "/" + name;
      lastIsLink = S_ISLNK(info.st_mode);
      linkSeen = linkSeen || lastIsLink;
      bool known = !lastIsLink || statusOf(existing, true, info, full);
      directory = known && S_ISDIR(info.st_mode);
      other = known && !directory && !S_ISREG(info.st_mode);
      parentInfo = info;
      parentKnown = known;
      if (last && known) out.status = full;
      out.statusKnown = last && known;
    } else {
      if (i == 0 && !rootIsDirectory()) return ERROR_NOT_READY;
      allFound = false;
    }
    host += "/" + name;
    out.fullName += (i ? "\\" : "") + name;
    if (last) out.lastName = name;
  }
  if (out.fullName.size() >= CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;

  out.isRoot = parts.empty();
  out.hostPath = host.empty() ? "/" : host;
  out.exists = allFound;
  out.isDirectory = allFound && directory;
  out.isOther = allFound && other;
  if (parts.empty()) out.parentExists = true;
  if (linkSeen && !rootStated && !rootIsDirectory()) return ERROR_NOT_READY;
  return checkContainment(state.hostRoot, rootInfo, existing, linkSeen, out.exists && lastIsLink);
}

APIRET mapPathIn(const MappedPath& directory, const std::string& name, MappedPath& out) {
  out = MappedPath{};
  if (!directory.isDirectory || !directory.statusKnown) return ERROR_PATH_NOT_FOUND;
  if (name.empty() || name == "." || name == ".." || hasWildcards(name)) return ERROR_INVALID_NAME;
  if (name.size() >= CCHMAXPATHCOMP) return ERROR_FILENAME_EXCED_RANGE;
  for (unsigned char c : name) {
    if (forbidden(c) || isSeparator(char(c))) return ERROR_INVALID_NAME;
  }
  const std::string separator = directory.isRoot ? "" : "\\";
  if (directory.fullName.size() + separator.size() + name.size() >= CCHMAXPATH)
    return ERROR_FILENAME_EXCED_RANGE;
  const std::string host = directory.hostPath == "/" ? "" : directory.hostPath;
  const struct stat directoryInfo = statFromStatx(directory.status);
  std::string actual;
  struct stat info;
  struct statx full;
  const bool found = findEntry(host.empty() ? "/" : host, &directoryInfo, name, actual, info, full);
  if (!found) actual = name;
  // A link is followed, and kept within its drive, as the whole path's mapping does it.
  if (found && S_ISLNK(info.st_mode)) return mapPath((directory.fullName + separator + actual).c_str(), out);
  out.drive = directory.drive;
  out.fullName = directory.fullName + separator + actual;
  out.hostPath = host + "/" + actual;
  out.lastName = actual;
  out.parentExists = true;
  out.exists = found;
  out.isDirectory = found && S_ISDIR(info.st_mode);
  out.isOther = found && !out.isDirectory && !S_ISREG(info.st_mode);
  out.statusKnown = found;
  if (found) out.status = full;
  return NO_ERROR;
}

}  // namespace os2::dos
