// The LZSS decoder's view of its input: a 64-bit bit buffer over the blocks of
// a BITFILE, filled eight bytes at a time while a block has them. It takes over
// the file's pending bits at the start and gives back what it has not used.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "install/bitio.h"

namespace expand {

class BitReader {
 public:
  explicit BitReader(PBITFILE file);

  // Fills the buffer to at least 56 bits, or to all that the input has left.
  void refill() {
    if (end_ - next_ >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, next_, sizeof bytes);
      if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
      // Bits beyond `count` are zero or the stream's own next bits, so loading them again is harmless.
      bits_ |= bytes >> count;
      next_ += (63 - count) >> 3;
      count |= 56;
    } else {
      refillSlowly();
    }
  }

  // The next `n` (1 to 32) bits, most significant first, without using them.
  ULONG peek(unsigned n) const { return static_cast<ULONG>(bits_ >> (64 - n)); }
  void skip(unsigned n) {
    bits_ <<= n;
    count -= n;
  }

  bool failed() const { return file_->rc != 0; }

  // Leaves the file as if its bits had been read one at a time up to here.
  void giveBack();

  unsigned count = 0;  // bits in the buffer, from its top

 private:
  void refillSlowly();

  PBITFILE file_;
  const UCHAR* next_ = nullptr;
  const UCHAR* end_ = nullptr;
  uint64_t bits_ = 0;
  bool ended_ = false;
};

}  // namespace expand
