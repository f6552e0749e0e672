#include "lzss/decoder/lzss.h"

#include <bit>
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

// The literals at the head of a full cursor: up to four, each 9 bits.
// The flags of the first four tokens, were they all literals, are bits 63,
// 54, 45 and 36; kLiteralRunEnd stops the count after the fourth.
inline constexpr uint64_t kLiteralFlags = 1ull << 63 | 1ull << 54 | 1ull << 45 | 1ull << 36;
inline constexpr uint64_t kLiteralRunEnd = 1ull << 27;
inline constexpr unsigned kMostLiterals = 4;

// How many bits the literals at the head take: 9 for each, 36 for four or more.
inline unsigned literalRunBits(uint64_t bits) {
  return static_cast<unsigned>(__builtin_clzll((~bits & kLiteralFlags) | kLiteralRunEnd));
}

// Stores the bytes of the first four tokens, as if all were literals; only
// those of the real literals are kept, the rest is overwritten later.
inline void storeLiterals(UCHAR* to, uint64_t bits) {
  auto word = static_cast<uint32_t>((bits >> 55 & 0xff) | (bits >> 38 & 0xff00) | (bits >> 21 & 0xff0000) |
                                    (bits >> 4 & 0xff000000));
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  std::memcpy(to, &word, sizeof word);
}

// Copies a match of `length` bytes whose source is `distance` bytes back.
inline void copyMatch(UCHAR* next, size_t distance, size_t length) {
  if (distance >= 16) [[likely]] {
    copyFar(next, next - distance);
  } else if (distance >= 8) {
    copyNear(next, next - distance);
  } else {
    repeatBytes(next, next - distance, length);
  }
}

// Takes the match or the end token that starts `skipped` bits into the
// cursor, which has bits for either; false for the end token. The bits
// before it are used up with it, in one skip.
inline bool takeMatch(expand::BitCursor& in, unsigned skipped, UCHAR*& next, uintptr_t slotOffset) {
  auto token = static_cast<ULONG>((in.bits << skipped) >> (64 - LZSS_MATCH_BITS));
  size_t position = token >> LZSS_LENGTH_BITS;
  if (position == LZSS_END_OF_STREAM) [[unlikely]] {
    in.skip(skipped + LZSS_END_BITS);
    return false;
  }
  size_t length = (token & ((1u << LZSS_LENGTH_BITS) - 1)) + LZSS_MIN_MATCH;
  size_t slot = (reinterpret_cast<uintptr_t>(next) + slotOffset) & kWindowMask;
  size_t distance = ((slot - 1 - position) & kWindowMask) + 1;
  copyMatch(next, distance, length);
  next += length;
  in.skip(skipped + LZSS_MATCH_BITS);
  return true;
}

// Bits that a step of the fast path may use: four literals and a match.
inline constexpr unsigned kFastStepBits = kMostLiterals * LZSS_LITERAL_BITS + LZSS_MATCH_BITS;
static_assert(kFastStepBits <= 56, "a refill gives 56 bits");

// One step for a cursor with kFastStepBits: the literals at the head (at most
// four) without a branch on each, then the match or the end token that
// follows them, if the literals leave it in the cursor. False at the end token.
inline bool fastStep(expand::BitCursor& in, UCHAR*& next, uintptr_t slotOffset) {
  unsigned literalBits = literalRunBits(in.bits);
  storeLiterals(next, in.bits);
  next += literalBits * 57 >> 9;  // literalBits / 9 for 0 to 36
  if (literalBits == kMostLiterals * LZSS_LITERAL_BITS) {
    in.skip(literalBits);
    return true;
  }
  return takeMatch(in, literalBits, next, slotOffset);
}

// Fast steps while the input block has a word for each refill and the chunk
// has room. Its own function, with no call inside, so that the cursor and
// the output pointer stay in registers. False at the end token.
[[gnu::noinline]] bool decodeFast(expand::BitCursor& cursor, UCHAR*& output, const UCHAR* limit, uintptr_t slotOffset) {
  expand::BitCursor in = cursor;
  UCHAR* next = output;
  bool going = true;
  while (in.blockHasWord() && next < limit) {
    in.fillFromBlock();
    if (!fastStep(in, next, slotOffset)) {
      going = false;
      break;
    }
  }
  cursor = in;
  output = next;
  return going;
}

// Decodes tokens until the end token, the end of the input or a failed write.
// The loop's state lives in locals, which the byte stores cannot alias.
EXPANDSTOP decode(expand::BitReader& reader, expand::BitCursor& cursor, expand::Output& out) {
  expand::BitCursor in = reader.start();
  UCHAR* next = out.next;
  UCHAR* limit = out.limit();
  uintptr_t slotOffset = out.slotOffset();
  EXPANDSTOP stop = EXPAND_DONE;
  for (;;) {
    if (!decodeFast(in, next, limit, slotOffset)) break;
    if (next < limit) {
      // The block has run out: a refill across blocks, and near the end of the input token by token.
      reader.refill(in);
      if (in.count >= kFastStepBits) {
        if (!fastStep(in, next, slotOffset)) break;
      } else {
        if (!wholeTokenLeft(in)) {
          stop = reader.failed() ? EXPAND_READ_FAILED : EXPAND_TRUNCATED;
          break;
        }
        if (in.peek(1) == LZSS_LITERAL_FLAG) {
          *next++ = static_cast<UCHAR>(in.peek(LZSS_LITERAL_BITS));
          in.skip(LZSS_LITERAL_BITS);
        } else if (!takeMatch(in, 0, next, slotOffset)) {
          break;
        }
      }
    }
    if (next >= limit) {
      out.next = next;
      if (!out.drain()) {
        stop = EXPAND_WRITE_FAILED;
        break;
      }
      next = out.next;
      limit = out.limit();
      slotOffset = out.slotOffset();
    }
  }
  out.next = next;
  cursor = in;
  return stop;
}

EXPANDRESULT expandStream(PBITFILE input, FILE* output, expand::Writing writing) {
  expand::Output out(output, writing);
  if (!out.begin()) return {EXPAND_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY, 0};
  expand::BitReader reader(input);
  expand::BitCursor cursor;
  EXPANDSTOP stop = decode(reader, cursor, out);
  reader.giveBack(cursor);
  if (!out.end() || stop == EXPAND_WRITE_FAILED) return {EXPAND_WRITE_FAILED, out.rc(), out.sent()};
  return {stop, stop == EXPAND_READ_FAILED ? input->rc : NO_ERROR, out.sent()};
}

}  // namespace

EXPANDRESULT expandStream(PBITFILE input, FILE* output) {
  return expandStream(input, output, expand::Writing::kInline);
}

EXPANDRESULT expandStreamOverlapped(PBITFILE input, FILE* output) {
  return expandStream(input, output, expand::Writing::kBehind);
}

void ExpandFile(PBITFILE input, FILE* output) {
  EXPANDRESULT result = expandStream(input, output);
  if (result.stop == EXPAND_WRITE_FAILED || result.stop == EXPAND_DONE) return;
  fatal_error("Fatal error in InputBit!\n");
}
