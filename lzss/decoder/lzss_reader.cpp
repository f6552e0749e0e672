/*
 * Feeds a decoder from a BITFILE through a 64-bit word whose unread bits start at the top. The
 * constructor takes over a partly read byte, refillSlowly adds bytes across block borders, and
 * giveBack returns the unused bits so that bitwise reading can resume there.
 */
#include "lzss/decoder/lzss_reader.h"

namespace expand {

BitReader::BitReader(PBITFILE file) : file_(file) {
  if (file->mask == 0x80) return;
  // The low bits of the byte in hand, from the one that mask selects, come first.
  first_.count = static_cast<unsigned>(std::bit_width(file->mask));
  // With mask 0x10 the count is 5: the low five bits are kept and shifted up by 59.
  uint64_t pending = static_cast<uint64_t>(file->buffer) & ((1u << first_.count) - 1);
  first_.bits = pending << (64 - first_.count);
  file->mask = 0x80;
}

BitCursor BitReader::refillSlowly(BitCursor cursor) {
  while (cursor.count < 56) {
    if (cursor.next == cursor.end) {
      if (ended_) break;
      const UCHAR* bytes;
      size_t got = bitFileRead(file_, &bytes);
      if (got == 0) {
        ended_ = true;
        cursor.next = cursor.end = nullptr;
        break;
      }
      cursor.next = bytes;
      cursor.end = bytes + got;
    }
    // With 5 bits held, the byte is shifted by 51, directly below them.
    cursor.bits |= static_cast<uint64_t>(*cursor.next++) << (56 - cursor.count);
    cursor.count += 8;
  }
  return cursor;
}

void BitReader::giveBack(const BitCursor& cursor) {
  // Block bytes go back first, since those in the word precede them: 21 bits left are 5 partial
  // bits, then 2 whole bytes.
  bitFileUnread(file_, cursor.next, static_cast<size_t>(cursor.end - cursor.next));
  unsigned partial = cursor.count % 8;
  unsigned whole = cursor.count / 8;
  UCHAR bytes[8];
  uint64_t rest = cursor.bits << partial;
  for (unsigned i = 0; i < whole; ++i) bytes[i] = static_cast<UCHAR>(rest >> (56 - 8 * i));
  bitFileUnread(file_, bytes, whole);
  if (partial) {
    file_->mask = static_cast<UCHAR>(1u << (partial - 1));
    file_->buffer = static_cast<LONG>(cursor.bits >> (64 - partial));
  }
}

}  // namespace expand
