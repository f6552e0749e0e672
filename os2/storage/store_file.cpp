#include "os2/storage/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "hostio/replacement_file.h"

namespace os2::storage {

namespace {

constexpr std::chrono::milliseconds kLockPoll{5};

}  // namespace

bool replaceFile(const std::string& path, const std::string& content, Durability durability) {
  hostio::ReplacementFile file;
  if (file.create(path, 0600) != 0) return false;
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

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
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
    close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace os2::storage
