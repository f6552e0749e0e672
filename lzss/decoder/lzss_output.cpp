#include "lzss/decoder/lzss_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os2/crt.h"
#include "os2/dos.h"

namespace expand {

static_assert(LZSS_WINDOW_SIZE % kPage == 0, "a chunk starts on a page");

// The window and the first buffer are obtained by a context's first
// expansion, the other buffers by its first output written behind.
bool Output::begin() {
  UCHAR* window = context_.window();
  buffer_ = context_.buffer(0);
  if (!window || !buffer_) return false;
  // The first byte of a file goes to window index 1, so buffer_[i] is window[(i + 1) mod 16384].
  slotBias_ = LZSS_START_POSITION;
  std::memcpy(buffer_, window + 1, LZSS_WINDOW_SIZE - 1);
  buffer_[LZSS_WINDOW_SIZE - 1] = window[0];
  next = start();
  unsent_ = next;
  return true;
}

bool Output::drain() {
  if (writing_ == Writing::kBehind && !writer_ && !startWriter()) writing_ = Writing::kInline;
  if (writing_ == Writing::kBehind) {
    if (!sendBehind()) return false;
  } else {
    if (!send(limit())) return false;
    moveOn(buffer_);
  }
  DosTestCancel();
  if (context_.stopped()) {
    rc_ = ERROR_INTERRUPT;
    return false;
  }
  return true;
}

void Output::moveOn(UCHAR* buffer) {
  size_t past = static_cast<size_t>(next - limit());
  std::memmove(buffer, limit() - LZSS_WINDOW_SIZE, LZSS_WINDOW_SIZE + past);
  slotBias_ += kChunk;
  buffer_ = buffer;
  unsent_ = start();
  next = start() + past;
}

// Writes the bytes up to `to`; after a failure nothing more is written.
bool Output::send(const UCHAR* to) {
  if (rc_ != NO_ERROR) return false;
  size_t count = static_cast<size_t>(to - unsent_);
  size_t written = count ? std::fwrite(unsent_, 1, count, stream_) : 0;
  sent_ += written;
  unsent_ = to;
  return written == count || failed();
}

// The writing thread and its buffers, from the first full chunk on; false
// when either cannot be had, and the output is then written inline.
bool Output::startWriter() {
  writer_.reset(new (std::nothrow) WriteBehind(stream_));
  bool ready = writer_ != nullptr;
  for (size_t i = 0; ready && i < kBuffersBehind; ++i) ready = context_.buffer(i) != nullptr;
  if (ready && writer_->start()) return true;
  writer_.reset();
  return false;
}

// Hands the full chunk to the writing thread and goes on in the next buffer,
// once the thread is done with it.
bool Output::sendBehind() {
  size_t current = 0;
  while (context_.buffer(current) != buffer_) ++current;
  writer_->write(unsent_, kChunk);
  // The next buffer's chunk is the oldest of those handed over.
  if (!waitForWriter(kBuffersBehind - 1)) return false;
  moveOn(context_.buffer((current + 1) % kBuffersBehind));
  return true;
}

bool Output::waitForWriter(size_t pending) {
  bool ok = writer_->waitUntilPending(pending);
  sent_ += writer_->takeWritten();
  if (!ok) rc_ = writer_->rc();
  return ok;
}

bool Output::end() {
  UCHAR* window = context_.window();
  const UCHAR* last = next - LZSS_WINDOW_SIZE;
  size_t slot = (reinterpret_cast<uintptr_t>(last) + slotOffset()) & kWindowMask;
  size_t head = LZSS_WINDOW_SIZE - slot;
  std::memcpy(window + slot, last, head);
  std::memcpy(window, last + head, slot);
  if (writer_) {
    bool ok = waitForWriter(0);
    writer_.reset();
    if (!ok) return false;
  }
  if (!send(next)) return false;
  return std::fflush(stream_) == 0 || failed();
}

bool Output::failed() {
  if (rc_ == NO_ERROR) rc_ = os2::apiretFromErrno(errno);
  if (rc_ == NO_ERROR) rc_ = ERROR_GEN_FAILURE;
  return false;
}

}  // namespace expand
