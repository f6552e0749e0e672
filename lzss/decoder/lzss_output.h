// The LZSS decoder's output side. The decoder works on a linear copy of the
// window: a buffer holds the last 16384 output bytes in order, followed by
// the output being produced, so a match is a plain copy from some distance
// back with no wrap in the per-byte loop. A match at window index P, written
// at window index `slot`, reads the byte stored d = ((slot - 1 - P) mod
// 16384) + 1 bytes back. When a chunk is full it is written and the last
// 16384 bytes move to the front. The ring itself is rebuilt from the last
// 16384 bytes at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lzss/decoder/lzss.h"

namespace expand {

inline constexpr size_t kWindowMask = LZSS_WINDOW_SIZE - 1;
inline constexpr size_t kChunk = 256 * 1024;  // output written (and a kill checked) per chunk
inline constexpr size_t kSlack = 64;          // room for the over-long copies of a match

class Output {
 public:
  explicit Output(FILE* stream) : stream_(stream) {}

  // Starts a file: the buffer holds the window's bytes, index 1 first.
  // False when the window or the buffer cannot be obtained.
  bool begin();

  UCHAR* next = nullptr;  // where the next byte goes
  UCHAR* limit() const { return start() + kChunk; }
  // The window index of the byte at p is (p + slotOffset()) mod 16384.
  uintptr_t slotOffset() const { return slotBias_ - reinterpret_cast<uintptr_t>(buffer_); }

  // Writes the chunk and checks for a kill of the thread. False when the write failed.
  bool drain();
  // Writes what is left and flushes the stream; keeps the last 16384 bytes in the window.
  bool end();

  ULONG rc() const { return rc_; }         // OS/2 code of the failed write
  uint64_t sent() const { return sent_; }  // bytes the stream took

 private:
  UCHAR* start() const { return buffer_ + LZSS_WINDOW_SIZE; }
  bool send();
  bool failed();

  FILE* stream_;
  ULONG rc_ = 0;
  uint64_t sent_ = 0;
  UCHAR* buffer_ = nullptr;
  UCHAR* unsent_ = nullptr;
  size_t slotBias_ = 0;  // window index of buffer_[i] is (i + slotBias_) mod 16384
};

}  // namespace expand
