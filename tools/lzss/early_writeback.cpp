#include "tools/lzss/early_writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tools {

namespace {

constexpr off_t kStep = 8 << 20;  // bytes handed to the disk at a time

}  // namespace

EarlyWriteback::EarlyWriteback(std::FILE* file) : fd_(file ? fileno(file) : -1) {
  if (fd_ < 0) return;
  stream_ = fopencookie(this, "wb", {nullptr, &EarlyWriteback::Write, nullptr, nullptr});
  // The callers write in large blocks; a buffer would only add a copy.
  if (stream_) std::setvbuf(stream_, nullptr, _IONBF, 0);
}

EarlyWriteback::~EarlyWriteback() {
  if (stream_) std::fclose(stream_);
}

// A failed write gives 0 with errno set, which the C library reports as a
// write error of the stream.
ssize_t EarlyWriteback::Write(void* cookie, const char* data, size_t size) {
  auto* self = static_cast<EarlyWriteback*>(cookie);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(self->fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return static_cast<ssize_t>(done);
    done += static_cast<size_t>(n);
  }
  self->written_ += static_cast<off_t>(size);
  if (self->written_ - self->started_ >= kStep) {
    // Only a hint: a descriptor that cannot take it (a pipe, a device) is written all the same.
    sync_file_range(self->fd_, self->started_, self->written_ - self->started_, SYNC_FILE_RANGE_WRITE);
    self->started_ = self->written_;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace tools
