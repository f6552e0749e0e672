#include "lzss/decoder/lzss.h"

#include <cstring>

#include "lzss/decoder/lzss_output.h"
#include "lzss/decoder/lzss_reader.h"
#include "os2/dos.h"

namespace {

using expand::kWindowMask;

// A match from at least 16 bytes back, or from 8 to 15: each step reads only
// bytes that are final by then. They copy past the match's end, into the slack.
inline void copyFar(UCHAR* to, const UCHAR* from) {
  UCHAR block[16];
  std::memcpy(block, from, 16);
  std::memcpy(to, block, 16);
  std::memcpy(block, from + 16, 16);
  std::memcpy(to + 16, block, 16);
}

inline void copyNear(UCHAR* to, const UCHAR* from) {
  for (int i = 0; i < 24; i += 8) {
    uint64_t block;
    std::memcpy(&block, from + i, sizeof block);
    std::memcpy(to + i, &block, sizeof block);
  }
}

// A match from closer by repeats the bytes it is writing, one at a time.
inline void repeatBytes(UCHAR* to, const UCHAR* from, size_t length) {
  for (size_t i = 0; i < length; ++i) to[i] = from[i];
}

// Whether the input, which has ended, still holds a whole token.
bool wholeTokenLeft(const expand::BitCursor& in) {
  if (in.count == 0) return false;
  if (in.peek(1) == LZSS_LITERAL_FLAG) return in.count >= LZSS_LITERAL_BITS;
  if (in.count < LZSS_END_BITS) return false;
  return in.peek(LZSS_END_BITS) == LZSS_END_OF_STREAM || in.count >= LZSS_MATCH_BITS;
}

// Decodes tokens until the end token, the end of the input or a failed write.
// The loop's state lives in locals, which the byte stores cannot alias.
EXPANDSTOP decode(expand::BitReader& reader, expand::BitCursor& cursor, expand::Output& out) {
  expand::BitCursor in = reader.start();
  UCHAR* next = out.next;
  UCHAR* limit = out.limit();
  uintptr_t slotOffset = out.slotOffset();
  EXPANDSTOP stop = EXPAND_DONE;
  bool going = true;
  while (going) {
    reader.refill(in);
    if (in.count < LZSS_MATCH_BITS && !wholeTokenLeft(in)) {
      stop = reader.failed() ? EXPAND_READ_FAILED : EXPAND_TRUNCATED;
      break;
    }
    do {
      if (in.peek(1) == LZSS_LITERAL_FLAG) {
        *next++ = static_cast<UCHAR>(in.peek(LZSS_LITERAL_BITS));
        in.skip(LZSS_LITERAL_BITS);
      } else {
        ULONG token = in.peek(LZSS_MATCH_BITS);
        size_t position = token >> LZSS_LENGTH_BITS;
        if (position == LZSS_END_OF_STREAM) {
          in.skip(LZSS_END_BITS);
          going = false;
          break;
        }
        size_t length = (token & ((1u << LZSS_LENGTH_BITS) - 1)) + LZSS_MIN_MATCH;
        size_t slot = (reinterpret_cast<uintptr_t>(next) + slotOffset) & kWindowMask;
        size_t distance = ((slot - 1 - position) & kWindowMask) + 1;
        if (distance >= 16) {
          copyFar(next, next - distance);
        } else if (distance >= 8) {
          copyNear(next, next - distance);
        } else {
          repeatBytes(next, next - distance, length);
        }
        next += length;
        in.skip(LZSS_MATCH_BITS);
      }
      if (next >= limit) {
        out.next = next;
        if (!out.drain()) {
          stop = EXPAND_WRITE_FAILED;
          going = false;
          break;
        }
        next = out.next;
        slotOffset = out.slotOffset();
      }
    } while (in.count >= LZSS_MATCH_BITS);
  }
  out.next = next;
  cursor = in;
  return stop;
}

}  // namespace

EXPANDRESULT ExpandStream(PBITFILE input, FILE* output) {
  expand::Output out(output);
  if (!out.begin()) return {EXPAND_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY, 0};
  expand::BitReader reader(input);
  expand::BitCursor cursor;
  EXPANDSTOP stop = decode(reader, cursor, out);
  reader.giveBack(cursor);
  if (!out.end() || stop == EXPAND_WRITE_FAILED) return {EXPAND_WRITE_FAILED, out.rc(), out.sent()};
  return {stop, stop == EXPAND_READ_FAILED ? input->rc : NO_ERROR, out.sent()};
}

void ExpandFile(PBITFILE input, FILE* output) {
  EXPANDRESULT result = ExpandStream(input, output);
  if (result.stop == EXPAND_WRITE_FAILED || result.stop == EXPAND_DONE) return;
  fatal_error("Fatal error in InputBit!\n");
}
