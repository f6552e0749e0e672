#include "hostio/written_file_systems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "hostio/replacement_file.h"
#include "hostio/temporary_names.h"
#include "hostio/unique_fd.h"

namespace hostio {

namespace {

struct FileSystem {
  dev_t device;
  UniqueFd directory;  // any descriptor on the file system serves syncfs
  bool written = false;
  // What changed since the last flush, while it is few; past kFewPaths the
  // file system is flushed whole and the lists stay empty.
  bool many = false;
  std::vector<std::string> files, directories;
};

struct Directory {
  size_t fileSystem;  // index into fileSystems
  bool pending;       // changed since the last flush, and listed
};

struct Kept {
  std::string path, copy;
};

struct Written {
  std::mutex lock;
  std::unordered_map<std::string, Directory> directories;
  std::vector<FileSystem> fileSystems;
  std::vector<Kept> kept;  // files to sync and link under their copies' names, outside the lists
};

Written& written() {
  static Written& instance = *new Written;  // never destroyed: threads may outlive static destructors
  return instance;
}

// Lists `path` to be flushed, or turns the file system to a whole flush
// when it has too many.
void list(FileSystem& fileSystem, std::vector<std::string> FileSystem::*paths, const std::string& path) {
  fileSystem.written = true;
  if (fileSystem.many) return;
  std::vector<std::string>& listed = fileSystem.*paths;
  if (std::find(listed.begin(), listed.end(), path) != listed.end()) return;  // a store replaced again
  if (fileSystem.files.size() + fileSystem.directories.size() >= kFewPaths) {
    fileSystem.many = true;
    fileSystem.files.clear();
    fileSystem.directories.clear();
    return;
  }
  listed.push_back(path);
}

// The directory's entry, made on first sight (with its file system's);
// nullptr when it cannot be opened.
Directory* directoryEntry(Written& w, const std::string& name) {
  if (auto known = w.directories.find(name); known != w.directories.end()) return &known->second;
  UniqueFd fd(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  if (!fd || fstat(fd.get(), &info) != 0) return nullptr;
  size_t index = 0;
  while (index < w.fileSystems.size() && w.fileSystems[index].device != info.st_dev) ++index;
  if (index == w.fileSystems.size()) {
    w.fileSystems.emplace_back();
    w.fileSystems.back().device = info.st_dev;
    w.fileSystems.back().directory = std::move(fd);
  }
  return &w.directories.emplace(name, Directory{index, false}).first->second;
}

void noteDirectory(Written& w, const std::string& directory) {
  const std::string& name = directory.empty() ? std::string(".") : directory;
  Directory* entry = directoryEntry(w, name);
  if (!entry) return;
  FileSystem& fileSystem = w.fileSystems[entry->fileSystem];
  if (entry->pending && !fileSystem.many) return;
  entry->pending = true;
  list(fileSystem, &FileSystem::directories, name);
}

// fsync of the file or directory at `path`: 0 or errno. One that is gone
// has nothing to flush.
int flushPath(const std::string& path, int flags) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  if (!fd) return errno == ENOENT || errno == ELOOP ? 0 : errno;
  return fsync(fd.get()) == 0 ? 0 : errno;
}

// Whether a path could not be flushed on its own but the file system whole
// serves: one that cannot be opened for reading (a file of mode 0200, say),
// or a name that now holds something fsync does not take.
bool wantsWholeFlush(int error) { return error == EACCES || error == EPERM || error == EINVAL; }

// The file system's changes, on the disk: 0 or the first errno. The files
// first, so that a name never reaches the disk before its content.
int flush(FileSystem& fileSystem) {
  auto whole = [&] { return syncfs(fileSystem.directory.get()) == 0 ? 0 : errno; };
  if (fileSystem.many) return whole();
  int failure = 0;
  for (const std::string& path : fileSystem.files) {
    const int error = flushPath(path, 0);
    if (wantsWholeFlush(error)) return whole();
    if (error && !failure) failure = error;
  }
  for (const std::string& path : fileSystem.directories) {
    const int error = flushPath(path, O_DIRECTORY);
    if (wantsWholeFlush(error)) return whole();
    if (error && !failure) failure = error;
  }
  return failure;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs the file at `path` and links what was synced under `copy`, then
// flushes their directory: 0 or errno. A file that is gone has nothing to keep.
int keep(const Kept& kept) {
  UniqueFd fd(open(kept.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return errno == ENOENT || errno == ELOOP ? 0 : errno;
  if (fsync(fd.get()) != 0) return errno;
  // The descriptor's file, synced, whatever has taken the name since.
  const std::string directory = directoryOf(kept.path);
  noteTemporaryDirectory(directory);
  std::string named;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    named = temporaryName(directory);
    error = linkDescriptor(fd.get(), named);
  }
  if (error) return error;
  if (rename(named.c_str(), kept.copy.c_str()) != 0) {
    error = errno;
    unlink(named.c_str());
    return error;
  }
  return flushPath(directory, O_DIRECTORY);
}

}  // namespace

void noteWrittenDirectory(const std::string& directory) {
  Written& w = written();
  std::lock_guard guard(w.lock);
  noteDirectory(w, directory);
}

void noteWrittenFile(const std::string& path, const std::string& directory) {
  Written& w = written();
  std::lock_guard guard(w.lock);
  noteDirectory(w, directory);
  const std::string& name = directory.empty() ? std::string(".") : directory;
  if (auto entry = w.directories.find(name); entry != w.directories.end())
    list(w.fileSystems[entry->second.fileSystem], &FileSystem::files, path);
}

void noteWrittenFileKeptAs(const std::string& path, const std::string& copy) {
  Written& w = written();
  std::lock_guard guard(w.lock);
  for (const Kept& kept : w.kept)
    if (kept.path == path && kept.copy == copy) return;
  w.kept.push_back({path, copy});
}

int flushWrittenFileSystems() {
  Written& w = written();
  std::lock_guard guard(w.lock);
  int failure = 0;
  std::vector<Kept> failed;
  for (const Kept& kept : w.kept) {
    if (int error = keep(kept)) {
      if (!failure) failure = error;
      failed.push_back(kept);  // tried again by the next flush
    }
  }
  w.kept = std::move(failed);
  for (FileSystem& fileSystem : w.fileSystems) {
    if (!fileSystem.written) continue;
    if (int error = flush(fileSystem)) {
      // All of it again next time: a whole flush, since what failed is not known.
      if (!failure) failure = error;
      fileSystem.many = true;
      fileSystem.files.clear();
      fileSystem.directories.clear();
      continue;
    }
    fileSystem.written = false;
    fileSystem.many = false;
    fileSystem.files.clear();
    fileSystem.directories.clear();
  }
  for (auto& [name, entry] : w.directories) {
    if (!w.fileSystems[entry.fileSystem].written) entry.pending = false;
  }
  return failure;
}

}  // namespace hostio
