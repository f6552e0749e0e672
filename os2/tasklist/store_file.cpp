/*
 * Replaces files in one step and provides a lock between processes. New content goes to a
 * temporary file beside the target and is then renamed over it, so a reader finds the old content
 * or the new, not a mixture. The lock is independent of this: a caller that reads, changes and
 * replaces a file has to hold a FileLock around the whole sequence.
 */
#include "os2/tasklist/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace os2::tasklist {

namespace {

constexpr std::chrono::milliseconds kLockPoll{5};

// A name of its own for every replacement, so that two threads replacing the
// same file never write into one temporary file.
std::string temporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  // The process ID keeps processes apart and the counter keeps threads apart: process 812
  // replacing "a" first uses "a.tmp812-0", then "a.tmp812-1".
  return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& content) {
  const std::string temp = temporaryName(path);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < content.size()) {
    // One write may take fewer bytes than asked, so the loop goes on from the bytes already done.
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that the final name does not come to stand for
  // content that has not reached the disk.
  const bool written = done == content.size() && fsync(fd) == 0;
  // The close stands first in the condition so that the descriptor is closed after a failed write
  // too.
  if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The lock is tried without blocking because a blocking flock could not keep to the deadline.
  // The first try comes before any look at the clock, so a wait of zero still takes a free lock.
  while (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kLockPoll);
      continue;
    }
    if (errno == EWOULDBLOCK) {
      std::fprintf(stderr, "PM: gave up waiting for %s, held by another process for %.1f s\n", path.c_str(),
                   std::chrono::duration<double>(wait).count());
    }
    // A lock that was not had leaves -1 here, and the destructor then has nothing to close.
    close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace os2::tasklist
