/*
 * Moves the read position between the file's mask and byte and a left-aligned 64-bit buffer, so
 * decoding can start and end at any bit.
 */
#include "install/lzss_reader.h"

namespace expand {

BitReader::BitReader(PBITFILE file) : file_(file) {
  if (file->mask == 0x80) return;
  // The low bits of the byte in hand, from the one that mask selects, come first.
  count = static_cast<unsigned>(std::bit_width(file->mask));
  // Mask 0x08 gives count 4, so the byte's low four bits move to the top of bits_.
  uint64_t pending = static_cast<uint64_t>(file->buffer) & ((1u << count) - 1);
  bits_ = pending << (64 - count);
  file->mask = 0x80;
}

void BitReader::refillSlowly() {
  while (count < 56) {
    if (next_ == end_) {
      if (ended_) return;
      const UCHAR* bytes;
      size_t got = BitFileRead(file_, &bytes);
      if (got == 0) {
        ended_ = true;
        next_ = end_ = nullptr;
        return;
      }
      next_ = bytes;
      end_ = bytes + got;
    }
    // count is at most 55 here, so the byte fits whole.
    bits_ |= static_cast<uint64_t>(*next_++) << (56 - count);
    count += 8;
  }
}

void BitReader::giveBack() {
  BitFileUnread(file_, next_, static_cast<size_t>(end_ - next_));
  // At count 29, 5 bits finish a byte already begun and 3 whole bytes follow; mask becomes 0x10.
  unsigned partial = count % 8;
  unsigned whole = count / 8;
  UCHAR bytes[8];
  uint64_t rest = bits_ << partial;
  for (unsigned i = 0; i < whole; ++i) bytes[i] = static_cast<UCHAR>(rest >> (56 - 8 * i));
  BitFileUnread(file_, bytes, whole);
  // With none left over, mask keeps the constructor's 0x80.
  if (partial) {
    file_->mask = static_cast<UCHAR>(1u << (partial - 1));
    file_->buffer = static_cast<LONG>(bits_ >> (64 - partial));
  }
  next_ = end_ = nullptr;
  bits_ = 0;
  count = 0;
}

}  // namespace expand
