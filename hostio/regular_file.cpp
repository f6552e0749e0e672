/*
 * Reads a file by opening it without blocking, checking the kind of the opened descriptor and then
 * reading to the end, whatever size was reported. Failures come back as text that names the path,
 * which reportOnce can print a single time per process.
 */
#include "hostio/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "hostio/unique_fd.h"

namespace hostio {

const char* kindOfFile(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a file";
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a file";
  }
}

void reportOnce(const std::string& line) {
  struct Said {
    std::mutex lock;
    std::set<std::string> lines;
  };
  static Said& said = *new Said;  // never destroyed: threads may outlive static destructors
  {
    std::lock_guard guard(said.lock);
    if (!said.lines.insert(line).second) return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool readRegularFile(const std::string& path, std::string* content, std::string* error) {
  content->clear();
  if (error) error->clear();
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could tell
  // what it is.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  if (!fd || fstat(fd.get(), &info) != 0) {
    if (error && errno != ENOENT) *error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    if (error) *error = path + " is " + kindOfFile(info.st_mode) + ", not a regular file";
    return false;
  }
  content->resize(size_t(info.st_size));
  size_t done = 0;
  for (;;) {
    // The buffer always has room, so a read of 0 means the end: a file of 100 bytes fills 100,
    // grows to 4196, reads 0 and is cut back to 100.
    if (done == content->size()) content->resize(done + 4096);  // grew since, or a /proc file
    const ssize_t n = read(fd.get(), content->data() + done, content->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = path + ": " + std::strerror(errno);
      content->clear();
      return false;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  content->resize(done);
  return true;
}

}  // namespace hostio
