#include "os2/storage/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "hostio/process_identity.h"
#include "hostio/regular_file.h"
#include "hostio/replacement_file.h"

namespace os2::storage {

namespace {

constexpr std::chrono::milliseconds kLockPoll{5};
// How often a waiter looks at who holds the lock and whether it is at work,
// and how many times the wait it may wait for a holder that is.
constexpr std::chrono::milliseconds kHolderLook{100};
constexpr int kBusyHolderWaits = 12;

// The holder of a lock names itself in the lock file, so that waiters can
// tell a lock passed on from one process to the next (many starting at once)
// from one process that keeps it (a stuck one).
std::string holderOf(int fd) {
  char text[64];
  const ssize_t n = pread(fd, text, sizeof text, 0);
  return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// The CPU time used so far by the process a lock file names; 0 when it
// names none or that process is gone.
uint64_t holderTicks(const std::string& holder) {
  hostio::ProcessIdentity process;
  unsigned long long start = 0;
  if (std::sscanf(holder.c_str(), "%d %llu", &process.pid, &start) != 2) return 0;
  process.startTime = start;
  return hostio::cpuTicks(process);
}

// This process's name in a lock file, read from /proc once (again in a
// child that forked).
const std::string& holderName() {
  thread_local pid_t named = 0;
  thread_local std::string text;
  if (named != getpid()) {
    const hostio::ProcessIdentity self = hostio::selfIdentity();
    text = std::to_string(self.pid) + " " + std::to_string(self.startTime) + "\n";
    named = self.pid;
  }
  return text;
}

void nameHolder(int fd) {
  const std::string& text = holderName();
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& content, Durability durability) {
  hostio::ReplacementFile file;
  // Its size known, a file that replaces one is named from the start (a small one
  // needs a name for its rename anyway).
  if (file.create(path, 0600, static_cast<long long>(content.size())) != 0) return false;
  if (durability == Durability::kThisBootOnly) file.leaveUnflushed();
  if (durability == Durability::kWithTheProcessFlush) file.keepFlushedAs(flushedCopyOf(path));
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(file.fd(), content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  if (durability == Durability::kSurvivesPowerLoss && file.sync() != 0) return false;
  return file.commit() == 0;
}

namespace {

void refuseLockFile(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "PM: the lock %s %s\n", path.c_str(), what.c_str());
}

std::string notALockFile(mode_t mode) {
  return std::string("is ") + hostio::kindOfFile(mode) + ", not a lock file";
}

// The lock file at `path`, made if missing: a descriptor, or -1 after one
// line on stderr says what is there instead. Only a regular file is taken:
// never a link (whatever it points to would be truncated), a directory, a
// FIFO (whose open would wait) or a device.
int openLockFile(const std::string& path, bool* directoryMissing) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
  const int error = errno;
  *directoryMissing = fd < 0 && error == ENOENT;
  if (fd >= 0) {
    refuseLockFile(path, notALockFile(info.st_mode));
    close(fd);
  } else if (error == ELOOP || error == EISDIR) {
    refuseLockFile(path, notALockFile(error == ELOOP ? S_IFLNK : S_IFDIR));
  } else if (!*directoryMissing) {
    refuseLockFile(path, std::string("cannot be opened: ") + std::strerror(error));
  }
  return -1;
}

}  // namespace

bool lockFileUsable(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  refuseLockFile(path, notALockFile(info.st_mode));
  return false;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
  fd_ = openLockFile(path, &directoryMissing_);
  // The wait starts again whenever the lock has changed hands or its holder
  // has used CPU time since the last look: only a holder that keeps it
  // without doing anything (a stuck one) is given up on after `wait`, and
  // one at work after some multiples of it.
  const auto started = std::chrono::steady_clock::now();
  const auto limit = started + kBusyHolderWaits * wait;
  auto deadline = started + wait, nextLook = started + kHolderLook;
  std::string holder = fd_ >= 0 ? holderOf(fd_) : "";
  uint64_t ticks = holderTicks(holder);
  while (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    if (error == EWOULDBLOCK) {
      if (now >= nextLook) {
        nextLook = now + kHolderLook;
        std::string heldBy = holderOf(fd_);
        uint64_t used = holderTicks(heldBy);
        if (heldBy != holder || used != ticks) deadline = std::min(now + wait, limit);
        holder = std::move(heldBy);
        ticks = used;
      }
      if (now < deadline) {
        std::this_thread::sleep_for(kLockPoll);
        continue;
      }
      std::fprintf(stderr, "PM: gave up waiting for %s, held by another process for %.1f s\n", path.c_str(),
                   std::chrono::duration<double>(deadline - started).count());
    }
    close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) nameHolder(fd_);
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // A name left behind would be taken for the holder of whoever locks the
  // file next without naming itself.
  (void)!ftruncate(fd_, 0);
  close(fd_);  // closing releases the lock
}

}  // namespace os2::storage
