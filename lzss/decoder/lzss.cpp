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
// before it are used up with it, in one skip. With kOwnOnly, a match that
// reads before `own` sets `foreign` and is taken all the same; its bytes are
// not used.
template <bool kOwnOnly>
inline bool takeMatch(expand::BitCursor& in, unsigned skipped, UCHAR*& next, uintptr_t slotOffset,
                      [[maybe_unused]] const UCHAR* own, [[maybe_unused]] bool& foreign) {
  auto token = static_cast<ULONG>((in.bits << skipped) >> (64 - LZSS_MATCH_BITS));
  size_t position = token >> LZSS_LENGTH_BITS;
  if (position == LZSS_END_OF_STREAM) [[unlikely]] {
    in.skip(skipped + LZSS_END_BITS);
    return false;
  }
  size_t length = (token & ((1u << LZSS_LENGTH_BITS) - 1)) + LZSS_MIN_MATCH;
  size_t slot = (reinterpret_cast<uintptr_t>(next) + slotOffset) & kWindowMask;
  size_t distance = ((slot - 1 - position) & kWindowMask) + 1;
  if constexpr (kOwnOnly) foreign |= distance > size_t(next - own);
  copyMatch(next, distance, length);
  next += length;
  in.skip(skipped + LZSS_MATCH_BITS);
  return true;
}

// Bits that a step of the fast path may use: four literals and a match.
inline constexpr unsigned kFastStepBits = kMostLiterals * LZSS_LITERAL_BITS + LZSS_MATCH_BITS;
static_assert(kFastStepBits <= 56, "a refill gives 56 bits");

// Where a stream's decoding is: the output pointer and the cursor, kept in
// locals by the loops, which the byte stores cannot alias.
struct Decoding {
  expand::BitCursor in;
  UCHAR* next;
  uintptr_t slotOffset;
  const UCHAR* own;      // where the stream's own bytes begin, while kOwnOnly
  bool foreign = false;  // a match read before `own`
};

// One step for a cursor with kFastStepBits: the literals at the head (at most
// four) without a branch on each, then the match or the end token that
// follows them, if the literals leave it in the cursor. False at the end token.
template <bool kOwnOnly>
inline bool fastStep(expand::BitCursor& in, UCHAR*& next, uintptr_t slotOffset, const UCHAR* own,
                     bool& foreign) {
  unsigned literalBits = literalRunBits(in.bits);
  storeLiterals(next, in.bits);
  next += literalBits * 57 >> 9;  // literalBits / 9 for 0 to 36
  if (literalBits == kMostLiterals * LZSS_LITERAL_BITS) {
    in.skip(literalBits);
    return true;
  }
  return takeMatch<kOwnOnly>(in, literalBits, next, slotOffset, own, foreign);
}

// Fast steps while the input block has a word for each refill and the output
// has room before `limit`. Its own function, with no call inside, so that the
// cursor and the output pointer stay in registers. False at the end token.
template <bool kOwnOnly>
[[gnu::noinline]] bool decodeFast(Decoding& state, const UCHAR* limit) {
  expand::BitCursor in = state.in;
  UCHAR* next = state.next;
  const uintptr_t slotOffset = state.slotOffset;
  const UCHAR* own = state.own;
  bool foreign = state.foreign;
  bool going = true;
  while (in.blockHasWord() && next < limit) {
    in.fillFromBlock();
    if (!fastStep<kOwnOnly>(in, next, slotOffset, own, foreign)) {
      going = false;
      break;
    }
  }
  state.in = in;
  state.next = next;
  state.foreign = foreign;
  return going;
}

// Decodes tokens until the output reaches `limit`, the end token (*ended),
// the end of the input or, with kOwnOnly, a match that reads before `own`.
template <bool kOwnOnly>
EXPANDSTOP decodeTo(expand::BitReader& reader, Decoding& state, const UCHAR* limit, bool* ended) {
  *ended = true;
  while (state.next < limit) {
    if (!decodeFast<kOwnOnly>(state, limit)) return EXPAND_DONE;
    if (kOwnOnly && state.foreign) return EXPAND_WINDOW_UNKNOWN;
    if (state.next >= limit) break;
    // The block has run out: a refill across blocks, and near the end of the input token by token.
    expand::BitCursor& in = state.in;
    reader.refill(in);
    if (in.count >= kFastStepBits) {
      if (!fastStep<kOwnOnly>(in, state.next, state.slotOffset, state.own, state.foreign)) return EXPAND_DONE;
    } else {
      if (!wholeTokenLeft(in)) return reader.failed() ? EXPAND_READ_FAILED : EXPAND_TRUNCATED;
      if (in.peek(1) == LZSS_LITERAL_FLAG) {
        *state.next++ = static_cast<UCHAR>(in.peek(LZSS_LITERAL_BITS));
        in.skip(LZSS_LITERAL_BITS);
      } else if (!takeMatch<kOwnOnly>(in, 0, state.next, state.slotOffset, state.own, state.foreign)) {
        return EXPAND_DONE;
      }
    }
    if (kOwnOnly && state.foreign) return EXPAND_WINDOW_UNKNOWN;
  }
  *ended = false;
  return EXPAND_DONE;
}

// Decodes tokens until the end token, the end of the input or a failed write.
// On a context whose window is not known, the stream's first window of output
// is decoded with a look at every match (later matches cannot reach before
// the stream's start).
EXPANDSTOP decode(expand::BitReader& reader, expand::BitCursor& cursor, expand::Output& out, bool ownOnly) {
  Decoding state{reader.start(), out.next, out.slotOffset(), out.first()};
  bool ended = false;
  EXPANDSTOP stop = EXPAND_DONE;
  if (ownOnly) stop = decodeTo<true>(reader, state, out.first() + LZSS_WINDOW_SIZE, &ended);
  while (!ended && stop == EXPAND_DONE) {
    stop = decodeTo<false>(reader, state, out.limit(), &ended);
    if (ended || stop != EXPAND_DONE) break;
    out.next = state.next;
    if (!out.drain()) {
      stop = EXPAND_WRITE_FAILED;
      break;
    }
    state.next = out.next;
    state.slotOffset = out.slotOffset();
  }
  out.next = state.next;
  cursor = state.in;
  return stop;
}

EXPANDRESULT expandOn(LzssContext& context, PBITFILE input, FILE* output, expand::Writing writing) {
  expand::Output out(context, output, writing);
  if (!out.begin()) return {EXPAND_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY, 0};
  expand::BitReader reader(input);
  expand::BitCursor cursor;
  EXPANDSTOP stop = decode(reader, cursor, out, !context.windowKnown());
  reader.giveBack(cursor);
  if (!out.end() || stop == EXPAND_WRITE_FAILED) return {EXPAND_WRITE_FAILED, out.rc(), out.sent()};
  return {stop, stop == EXPAND_READ_FAILED ? input->rc : NO_ERROR, out.sent()};
}

}  // namespace

EXPANDRESULT expandStream(PBITFILE input, FILE* output) {
  return expandOn(defaultLzssContext(), input, output, expand::Writing::kInline);
}

EXPANDRESULT expandStream(LzssContext& context, PBITFILE input, FILE* output) {
  return expandOn(context, input, output, expand::Writing::kInline);
}

EXPANDRESULT expandStreamOverlapped(PBITFILE input, FILE* output) {
  return expandOn(defaultLzssContext(), input, output, expand::Writing::kBehind);
}

void ExpandFile(PBITFILE input, FILE* output) {
  EXPANDRESULT result = expandStream(input, output);
  if (result.stop == EXPAND_WRITE_FAILED || result.stop == EXPAND_DONE) return;
  fatal_error("Fatal error in InputBit!\n");
}
