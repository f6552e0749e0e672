#include "install/expansion_window.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lzss/decoder/lzss.h"

namespace {

// The fields of a stream, most significant bit first.
class BitPacker {
 public:
  void put(ULONG value, ULONG count) {
    for (ULONG bit = count; bit-- > 0;) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= UCHAR(0x80u >> (used_ % 8));
      ++used_;
    }
  }
  void match(ULONG position, ULONG length) {
    put(LZSS_MATCH_FLAG, 1);
    put(position, LZSS_INDEX_BITS);
    put(length - LZSS_MIN_MATCH, LZSS_LENGTH_BITS);
  }
  std::vector<UCHAR> end() {
    put(LZSS_MATCH_FLAG, 1);
    put(LZSS_END_OF_STREAM, LZSS_INDEX_BITS);
    return std::move(bytes_);
  }

 private:
  std::vector<UCHAR> bytes_;
  size_t used_ = 0;
};

// Every byte copied onto itself: a match at the output's own index reads the
// byte written a whole window before. Index 0 cannot be named, so the last
// match starts two bytes before it and runs over the end of the window.
std::vector<UCHAR> readingStream() {
  BitPacker stream;
  const ULONG lastStart = LZSS_WINDOW_SIZE - 2;
  ULONG slot = LZSS_START_POSITION;
  while (slot < lastStart) {
    ULONG left = lastStart - slot;
    ULONG length = left <= LZSS_MAX_MATCH ? left : left - LZSS_MAX_MATCH < LZSS_MIN_MATCH ? left - LZSS_MIN_MATCH
                                                                                          : LZSS_MAX_MATCH;
    stream.match(slot, length);
    slot += length;
  }
  stream.match(lastStart, LZSS_MIN_MATCH);
  return stream.end();
}

std::vector<UCHAR> settingStream(const ExpansionWindow& window) {
  BitPacker stream;
  for (UCHAR byte : window) {
    stream.put(LZSS_LITERAL_FLAG, 1);
    stream.put(byte, 8);
  }
  return stream.end();
}

struct Sink {
  UCHAR* to;
  size_t room;
};

ssize_t intoSink(void* cookie, const char* bytes, size_t count) {
  Sink* sink = static_cast<Sink*>(cookie);
  size_t taken = count < sink->room ? count : sink->room;
  if (sink->to) std::memcpy(sink->to, bytes, taken);
  if (sink->to) sink->to += taken;
  sink->room -= taken;
  return ssize_t(count);
}

// Expands `stream` into `output` (null: nowhere); true when it ran to its end token.
bool expandInMemory(std::vector<UCHAR> stream, UCHAR* output) {
  FILE* input = fmemopen(stream.data(), stream.size(), "rb");
  if (!input) return false;
  std::unique_ptr<BITFILE, decltype(&CloseInputBitFile)> bits(openInputBitStream(input), CloseInputBitFile);
  if (!bits) return false;
  Sink sink{output, LZSS_WINDOW_SIZE};
  std::unique_ptr<FILE, decltype(&std::fclose)> out(
      fopencookie(&sink, "wb", cookie_io_functions_t{nullptr, intoSink, nullptr, nullptr}), std::fclose);
  return out && expandStream(bits.get(), out.get()).stop == EXPAND_DONE && sink.room == 0;
}

}  // namespace

bool readExpansionWindow(ExpansionWindow& window) { return expandInMemory(readingStream(), window.data()); }

bool setExpansionWindow(const ExpansionWindow& window) { return expandInMemory(settingStream(window), nullptr); }

void followExpansion(ExpansionWindow& window, unsigned long long offset, const UCHAR* bytes, size_t count) {
  if (count > LZSS_WINDOW_SIZE) {
    offset += count - LZSS_WINDOW_SIZE;
    bytes += count - LZSS_WINDOW_SIZE;
    count = LZSS_WINDOW_SIZE;
  }
  // The file's byte at offset n is at window index (1 + n) mod 16384, that is window[n mod 16384] here.
  size_t at = size_t(offset % LZSS_WINDOW_SIZE);
  size_t head = count < LZSS_WINDOW_SIZE - at ? count : LZSS_WINDOW_SIZE - at;
  std::memcpy(window.data() + at, bytes, head);
  std::memcpy(window.data(), bytes + head, count - head);
}
