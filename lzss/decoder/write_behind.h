// A thread that writes blocks of an output stream, in the order they are
// handed over, while its owner prepares the next ones. The owner leaves the
// bytes of a block untouched until the block is written, and decides how many
// blocks may wait (waitUntilPending). An owner that would wait for a thread
// that has not taken the next block yet (on a busy machine it may not have
// run at all) writes that block itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "os2/os2def.h"

namespace expand {

class WriteBehind {
 public:
  explicit WriteBehind(FILE* stream) : stream_(stream) {}
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind();  // writes the blocks handed over first

  // Starts the thread; false when it cannot be started.
  bool start();
  // Hands over a block.
  void write(const UCHAR* bytes, size_t count);
  // Returns when at most `blocks` blocks are still to be written: true when
  // every block written so far was written whole.
  bool waitUntilPending(size_t blocks);

  // Bytes the stream took since the last call.
  uint64_t takeWritten();
  ULONG rc() const;  // OS/2 code of the first failed write, 0 for none

 private:
  struct Block {
    const UCHAR* bytes;
    size_t count;
  };
  void run();
  // Writes the first block in the calling thread, without the lock meanwhile.
  void writeFirst(std::unique_lock<std::mutex>& lock);

  FILE* stream_;
  mutable std::mutex mutex_;
  std::condition_variable handedOver_;  // to the thread: a block, the end, or the stream free again
  std::condition_variable written_;     // to the owner: a block is done
  std::deque<Block> pending_;           // the blocks not written yet, the one being written first
  bool writing_ = false;                // one thread is writing the first block
  bool idle_ = false;                   // the thread waits for blocks
  bool stopping_ = false;
  uint64_t bytesWritten_ = 0;
  ULONG rc_ = 0;
  std::thread thread_;
};

}  // namespace expand
