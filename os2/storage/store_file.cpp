#include "os2/storage/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "hostio/replacement_file.h"

namespace os2::storage {

bool replaceFile(const std::string& path, const std::string& content) {
  hostio::ReplacementFile file;
  if (file.create(path, 0600) != 0) return false;
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(file.fd(), content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return file.sync() == 0 && file.commit() == 0;
}

FileLock::FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace os2::storage
