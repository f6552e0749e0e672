#include "hostio/written_file_systems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "hostio/unique_fd.h"

namespace hostio {

namespace {

struct FileSystem {
  dev_t device;
  UniqueFd directory;  // any descriptor on the file system serves syncfs
  bool written;
};

struct Written {
  std::mutex lock;
  std::unordered_map<std::string, size_t> directories;  // index into fileSystems
  std::vector<FileSystem> fileSystems;
};

Written& written() {
  static Written& instance = *new Written;  // never destroyed: threads may outlive static destructors
  return instance;
}

}  // namespace

void noteWrittenDirectory(const std::string& directory) {
  const std::string& name = directory.empty() ? std::string(".") : directory;
  Written& w = written();
  std::lock_guard guard(w.lock);
  if (auto known = w.directories.find(name); known != w.directories.end()) {
    w.fileSystems[known->second].written = true;
    return;
  }
  UniqueFd fd(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  if (!fd || fstat(fd.get(), &info) != 0) return;
  size_t index = 0;
  while (index < w.fileSystems.size() && w.fileSystems[index].device != info.st_dev) ++index;
  if (index == w.fileSystems.size()) w.fileSystems.push_back({info.st_dev, std::move(fd), false});
  w.fileSystems[index].written = true;
  w.directories.emplace(name, index);
}

int flushWrittenFileSystems() {
  Written& w = written();
  std::lock_guard guard(w.lock);
  int failure = 0;
  for (FileSystem& fileSystem : w.fileSystems) {
    if (!fileSystem.written) continue;
    if (syncfs(fileSystem.directory.get()) != 0) {
      if (!failure) failure = errno;
      continue;
    }
    fileSystem.written = false;
  }
  return failure;
}

}  // namespace hostio
