// The LZSS decoder's output side. The decoder works on a linear copy of the
// window: a buffer holds the last 16384 output bytes in order, followed by
// the output being produced, so a match is a plain copy from some distance
// back with no wrap in the per-byte loop. A match at window index P, written
// at window index `slot`, reads the byte stored d = ((slot - 1 - P) mod
// 16384) + 1 bytes back. When a chunk is full it is written and the 16384
// bytes before its end, with the few decoded past it, move to the front. The
// ring itself is rebuilt from the last 16384 bytes at the end.
//
// Chunks start on page boundaries of the buffer and of the output, and are
// written whole. An output written behind has several such buffers, used in
// turn: a thread of its own writes the chunks of the others while the decoder
// fills one. The window and the buffers are the context's (context.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "lzss/decoder/context.h"
#include "lzss/decoder/lzss.h"
#include "lzss/decoder/write_behind.h"

namespace expand {

inline constexpr size_t kWindowMask = LZSS_WINDOW_SIZE - 1;
inline constexpr size_t kChunk = 256 * 1024;  // output written (and a kill checked) per chunk
inline constexpr size_t kSlack = 64;          // room for the over-long copies of a match
inline constexpr size_t kBuffersBehind = LzssContext::kBuffers;  // buffers of an output written behind
inline constexpr size_t kPage = 4096;
inline constexpr size_t kBufferSize = (LZSS_WINDOW_SIZE + kChunk + kSlack + kPage - 1) / kPage * kPage;

enum class Writing { kInline, kBehind };

class Output {
 public:
  Output(LzssContext& context, FILE* stream, Writing writing = Writing::kInline)
      : context_(context), stream_(stream), writing_(writing) {}

  // Starts a file: the buffer holds the window's bytes, index 1 first.
  // False when the window or the buffer cannot be obtained.
  bool begin();

  // Where the stream's own bytes begin in the buffer, while its first window
  // is decoded: a match reading before it reads a byte of the window it
  // started from.
  const UCHAR* first() const { return start(); }

  UCHAR* next = nullptr;  // where the next byte goes
  UCHAR* limit() const { return start() + kChunk; }
  // The window index of the byte at p is (p + slotOffset()) mod 16384.
  uintptr_t slotOffset() const { return slotBias_ - reinterpret_cast<uintptr_t>(buffer_); }

  // Writes the full chunk (or hands it to the writing thread) and checks for
  // a kill of the thread and the context's stop. False when a write failed or
  // the context was stopped.
  bool drain();
  // Writes what is left and flushes the stream; keeps the last 16384 bytes in the window.
  bool end();

  ULONG rc() const { return rc_; }         // OS/2 code of the failed write
  uint64_t sent() const { return sent_; }  // bytes the stream took

 private:
  UCHAR* start() const { return buffer_ + LZSS_WINDOW_SIZE; }
  bool send(const UCHAR* to);
  bool sendBehind();
  bool startWriter();
  // Waits until at most `pending` chunks are still to be written; false when a write failed.
  bool waitForWriter(size_t pending);
  bool failed();
  // Continues in `buffer` with the window before limit() and the bytes decoded past it.
  void moveOn(UCHAR* buffer);

  LzssContext& context_;
  FILE* stream_;
  Writing writing_;
  ULONG rc_ = 0;
  uint64_t sent_ = 0;
  UCHAR* buffer_ = nullptr;
  const UCHAR* unsent_ = nullptr;
  size_t slotBias_ = 0;                  // window index of buffer_[i] is (i + slotBias_) mod 16384
  std::unique_ptr<WriteBehind> writer_;  // from the first chunk of an output written behind
};

}  // namespace expand
