/*
 * Allocates the window and output buffers on first request and keeps them until the context is
 * destroyed; a failed allocation leaves the pointer null, so the next call tries again.
 */
#include "lzss/decoder/context.h"

#include <cstdlib>
#include <cstring>

#include "lzss/decoder/lzss_output.h"

LzssContext::~LzssContext() {
  std::free(window_);
  for (UCHAR* buffer : buffers_) std::free(buffer);
}

UCHAR* LzssContext::window() {
  if (!window_) window_ = static_cast<UCHAR*>(std::calloc(LZSS_WINDOW_SIZE, 1));
  return window_;
}

UCHAR* LzssContext::buffer(size_t which) {
  if (!buffers_[which])
    buffers_[which] = static_cast<UCHAR*>(std::aligned_alloc(expand::kPage, expand::kBufferSize));
  return buffers_[which];
}

bool LzssContext::readWindow(Window& into) {
  if (!window()) return false;
  std::memcpy(into.data(), window_, LZSS_WINDOW_SIZE);
  return true;
}

// When no window can be allocated, the known flag keeps its old value.
bool LzssContext::setWindow(const Window& from) {
  if (!window()) return false;
  std::memcpy(window_, from.data(), LZSS_WINDOW_SIZE);
  windowKnown_ = true;
  return true;
}

void LzssContext::carryOver(Window& into, const Window& after, uint64_t length) {
  // Byte 16384 wraps to index 0, so every index is then rewritten; 16383 bytes fill 1 to 16383 and
  // index 0 keeps its value from `into`.
  if (length >= LZSS_WINDOW_SIZE) {
    into = after;
    return;
  }
  // A stream's bytes go to indices 1 to length.
  std::memcpy(into.data() + LZSS_START_POSITION, after.data() + LZSS_START_POSITION, size_t(length));
}

LzssContext& defaultLzssContext() {
  static LzssContext& context =
      *new LzssContext;  // never destroyed: a worker may expand while the process ends
  return context;
}
