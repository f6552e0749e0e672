/*
 * Blocks queue in pending_ and leave it through writeFirst, called by the thread's loop or by an
 * owner inside waitUntilPending. The flag writing_ admits one of them at a time, which keeps the
 * stream in order. mutex_ guards the shared state but is free during the fwrite, so write can
 * queue more meanwhile.
 */
#include "lzss/decoder/write_behind.h"

#include <cerrno>
#include <system_error>

#include "os2/crt.h"
#include "os2/dos.h"

namespace expand {

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  handedOver_.notify_one();
  thread_.join();
}

bool WriteBehind::start() {
  try {
    thread_ = std::thread(&WriteBehind::run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// An idle thread is woken for two blocks at a time, or when its owner waits:
// each wake costs the owner a system call.
void WriteBehind::write(const UCHAR* bytes, size_t count) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back({bytes, count});
    wake = idle_ && pending_.size() >= 2;
  }
  if (wake) handedOver_.notify_one();
}

// Works without a running thread too, as the caller then writes blocks itself. With three pending
// and `blocks` 1, two must leave the queue before this returns.
bool WriteBehind::waitUntilPending(size_t blocks) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (pending_.size() > blocks) {
    if (writing_) {
      written_.wait(lock);
    } else {
      writeFirst(lock);
    }
  }
  return rc_ == NO_ERROR;
}

uint64_t WriteBehind::takeWritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t written = bytesWritten_;
  bytesWritten_ = 0;
  return written;
}

ULONG WriteBehind::rc() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rc_;
}

void WriteBehind::writeFirst(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  Block block = pending_.front();
  bool failedBefore = rc_ != NO_ERROR;
  lock.unlock();
  // After a failure nothing more is written: the output has a gap already.
  size_t written = failedBefore ? 0 : std::fwrite(block.bytes, 1, block.count, stream_);
  ULONG rc = NO_ERROR;
  if (written != block.count && !failedBefore) {
    rc = os2::apiretFromErrno(errno);
    if (rc == NO_ERROR) rc = ERROR_GEN_FAILURE;
  }
  lock.lock();
  bytesWritten_ += written;
  if (rc_ == NO_ERROR) rc_ = rc;
  // Removed only now, so the block counted as pending while its bytes were still being read.
  pending_.pop_front();
  writing_ = false;
  written_.notify_one();
  // The thread's wait condition also needs writing_ false, so a write done by the owner must wake
  // it.
  handedOver_.notify_one();
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    idle_ = true;
    handedOver_.wait(lock, [this] { return !writing_ && (!pending_.empty() || stopping_); });
    idle_ = false;
    // Stopping ends the loop only once the queue is empty.
    if (pending_.empty()) return;
    writeFirst(lock);
  }
}

}  // namespace expand
