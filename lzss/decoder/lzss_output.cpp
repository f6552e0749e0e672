#include "lzss/decoder/lzss_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os2/dos.h"
#include "os2/crt.h"

namespace expand {

namespace {

// Obtained by the first expansion and kept for the process.
UCHAR* window;
UCHAR* buffer;

bool obtain() {
  if (!window) window = static_cast<UCHAR*>(std::calloc(LZSS_WINDOW_SIZE, 1));
  if (!buffer) buffer = static_cast<UCHAR*>(std::malloc(LZSS_WINDOW_SIZE + kChunk + kSlack));
  return window && buffer;
}

}  // namespace

bool Output::begin() {
  if (!obtain()) return false;
  buffer_ = buffer;
  // The first byte of a file goes to window index 1, so buffer_[i] is window[(i + 1) mod 16384].
  slotBias_ = LZSS_START_POSITION;
  std::memcpy(buffer_, window + 1, LZSS_WINDOW_SIZE - 1);
  buffer_[LZSS_WINDOW_SIZE - 1] = window[0];
  next = unsent_ = start();
  return true;
}

bool Output::drain() {
  if (!send()) return false;
  std::memmove(buffer_, next - LZSS_WINDOW_SIZE, LZSS_WINDOW_SIZE);
  slotBias_ += static_cast<size_t>(next - start());
  next = unsent_ = start();
  DosTestCancel();
  return true;
}

bool Output::end() {
  const UCHAR* last = next - LZSS_WINDOW_SIZE;
  size_t slot = (reinterpret_cast<uintptr_t>(last) + slotOffset()) & kWindowMask;
  size_t head = LZSS_WINDOW_SIZE - slot;
  std::memcpy(window + slot, last, head);
  std::memcpy(window, last + head, slot);
  if (!send()) return false;
  return std::fflush(stream_) == 0 || failed();
}

bool Output::send() {
  size_t count = static_cast<size_t>(next - unsent_);
  size_t written = count ? std::fwrite(unsent_, 1, count, stream_) : 0;
  sent_ += written;
  unsent_ = next;
  return written == count || failed();
}

bool Output::failed() {
  if (rc_ == NO_ERROR) rc_ = os2::apiretFromErrno(errno);
  if (rc_ == NO_ERROR) rc_ = ERROR_GEN_FAILURE;
  return false;
}

}  // namespace expand
