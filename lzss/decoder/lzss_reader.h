// The LZSS decoder's view of its input: a 64-bit bit buffer over the blocks of
// a BITFILE, filled eight bytes at a time while a block has them. It takes over
// the file's pending bits at the start and gives back what it has not used.
//
// The buffer itself (BitCursor) is a plain value that the decoder keeps in
// local variables: the decoder's byte stores could otherwise alias it and
// force it through memory on every byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "lzss/decoder/bitio.h"

namespace expand {

struct BitCursor {
  uint64_t bits = 0;  // the next bits of the stream, from the top; zeros or the stream's own bits below count
  unsigned count = 0;  // how many of them are valid
  const UCHAR* next = nullptr;
  const UCHAR* end = nullptr;

  // The next `n` (1 to 32) bits, most significant first, without using them.
  ULONG peek(unsigned n) const { return static_cast<ULONG>(bits >> (64 - n)); }
  void skip(unsigned n) {
    bits <<= n;
    count -= n;
  }

  // Whether the block in hand has 8 bytes for fillFromBlock.
  bool blockHasWord() const { return end - next >= 8; }
  // Fills the bits to at least 56 from the block in hand.
  void fillFromBlock() {
    uint64_t bytes;
    std::memcpy(&bytes, next, sizeof bytes);
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    // Loading the stream's own bits below count again is harmless.
    bits |= bytes >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
};

class BitReader {
 public:
  // Takes the bits of the file's current byte that are not read yet.
  explicit BitReader(PBITFILE file);

  BitCursor start() const { return first_; }

  // Fills the cursor to at least 56 bits, or to all that the input has left.
  void refill(BitCursor& cursor) {
    if (cursor.blockHasWord()) {
      cursor.fillFromBlock();
    } else {
      cursor = refillSlowly(cursor);
    }
  }

  bool failed() const { return file_->rc != 0; }

  // Leaves the file as if its bits had been read one at a time up to the cursor.
  void giveBack(const BitCursor& cursor);

 private:
  BitCursor refillSlowly(BitCursor cursor);

  PBITFILE file_;
  BitCursor first_;
  bool ended_ = false;
};

}  // namespace expand
