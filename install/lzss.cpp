// The decoder works on a linear copy of the window: `history` holds the last
// 16384 output bytes in order, followed by the output being produced. A match
// at window index P, written at the index `slot` of the output position, reads
// the byte that was stored d = ((slot - 1 - P) mod 16384) + 1 bytes back, so
// the copy is a plain backward copy with no wrap in the per-byte loop. The ring
// itself is rebuilt from the last 16384 bytes when the expansion stops.
#include "install/lzss.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "install/lzss_reader.h"
#include "os2/dos.h"
#include "os2/dos/errors.h"

namespace {

constexpr size_t kWindowMask = LZSS_WINDOW_SIZE - 1;
constexpr size_t kChunk = 256 * 1024;  // output written (and a kill checked) per chunk
constexpr size_t kSlack = 64;          // room for the over-long copies of a match

UCHAR* window;   // the ring, kept for the process
UCHAR* history;  // LZSS_WINDOW_SIZE + kChunk + kSlack bytes, kept with the window

bool obtainWindow() {
  if (!window) window = static_cast<UCHAR*>(std::calloc(LZSS_WINDOW_SIZE, 1));
  if (!history) history = static_cast<UCHAR*>(std::malloc(LZSS_WINDOW_SIZE + kChunk + kSlack));
  return window && history;
}

// The output side: the linear history, what of it is written, and the window
// index of each of its bytes.
struct Output {
  FILE* stream;
  UCHAR* next;     // where the next byte goes
  UCHAR* unsent;   // the first byte not yet handed to the stream
  size_t slotBias; // window index of history[i] is (i + slotBias) mod 16384
  uint64_t sent;
  ULONG rc;

  UCHAR* const start = history + LZSS_WINDOW_SIZE;
  UCHAR* const limit = start + kChunk;

  size_t slotOf(const UCHAR* at) const { return (static_cast<size_t>(at - history) + slotBias) & kWindowMask; }

  bool send() {
    size_t count = static_cast<size_t>(next - unsent);
    if (count && std::fwrite(unsent, 1, count, stream) != count) return failed();
    sent += count;
    unsent = next;
    return true;
  }

  bool failed() {
    rc = os2::dos::apiretFromErrno(errno);
    if (rc == NO_ERROR) rc = ERROR_GEN_FAILURE;
    return false;
  }

  // Writes the chunk and keeps only the last window's worth of history.
  bool drain() {
    if (!send()) return false;
    size_t dropped = static_cast<size_t>(next - start);
    std::memmove(history, next - LZSS_WINDOW_SIZE, LZSS_WINDOW_SIZE);
    slotBias += dropped;
    next = unsent = start;
    DosTestCancel();
    return true;
  }
};

void loadHistory(Output& out) {
  // The first byte of a file goes to window index 1, so history[i] is window[(i + 1) mod 16384].
  out.slotBias = LZSS_START_POSITION;
  std::memcpy(history, window + 1, LZSS_WINDOW_SIZE - 1);
  history[LZSS_WINDOW_SIZE - 1] = window[0];
  out.next = out.unsent = out.start;
}

void storeWindow(const Output& out) {
  const UCHAR* first = out.next - LZSS_WINDOW_SIZE;
  size_t slot = out.slotOf(first);
  size_t head = LZSS_WINDOW_SIZE - slot;
  std::memcpy(window + slot, first, head);
  std::memcpy(window, first + head, slot);
}

// A match from at least 8 bytes back: each 8-byte step reads only bytes that
// are final by then. It copies 24 bytes, past the match's end.
inline void copyBlocks(UCHAR* to, size_t distance) {
  const UCHAR* from = to - distance;
  for (int i = 0; i < 24; i += 8) {
    uint64_t block;
    std::memcpy(&block, from + i, sizeof block);
    std::memcpy(to + i, &block, sizeof block);
  }
}

// A match from closer by repeats the bytes it is writing, one at a time.
inline void repeatBytes(UCHAR* to, size_t distance, size_t length) {
  const UCHAR* from = to - distance;
  for (size_t i = 0; i < length; ++i) to[i] = from[i];
}

// Decodes tokens until the end token or the end of the input.
EXPANDSTOP decode(expand::BitReader& in, Output& out) {
  for (;;) {
    in.refill();
    if (in.count < LZSS_MATCH_BITS) {
      // The input is at its end: each field needs all of its bits.
      if (in.count == 0 || (in.peek(1) == LZSS_LITERAL_FLAG ? in.count < LZSS_LITERAL_BITS
                                                            : in.count < LZSS_END_BITS)) {
        return in.failed() ? EXPAND_READ_FAILED : EXPAND_TRUNCATED;
      }
      if (in.peek(1) == LZSS_MATCH_FLAG && in.peek(LZSS_END_BITS) != LZSS_END_OF_STREAM) {
        return in.failed() ? EXPAND_READ_FAILED : EXPAND_TRUNCATED;
      }
    }
    do {
      if (in.peek(1) == LZSS_LITERAL_FLAG) {
        *out.next++ = static_cast<UCHAR>(in.peek(LZSS_LITERAL_BITS));
        in.skip(LZSS_LITERAL_BITS);
      } else {
        ULONG token = in.peek(LZSS_MATCH_BITS);
        size_t position = token >> LZSS_LENGTH_BITS;
        if (position == LZSS_END_OF_STREAM) {
          in.skip(LZSS_END_BITS);
          return EXPAND_DONE;
        }
        size_t length = (token & ((1u << LZSS_LENGTH_BITS) - 1)) + LZSS_MIN_MATCH;
        size_t distance = ((out.slotOf(out.next) - 1 - position) & kWindowMask) + 1;
        if (distance < 8) repeatBytes(out.next, distance, length); else copyBlocks(out.next, distance);
        out.next += length;
        in.skip(LZSS_MATCH_BITS);
      }
      if (out.next >= out.limit && !out.drain()) return EXPAND_WRITE_FAILED;
    } while (in.count >= LZSS_MATCH_BITS);
  }
}

}  // namespace

EXPANDRESULT ExpandStream(PBITFILE input, FILE* output) {
  if (!obtainWindow()) return {EXPAND_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY, 0};
  Output out{output, nullptr, nullptr, 0, 0, NO_ERROR};
  loadHistory(out);
  expand::BitReader in(input);
  EXPANDSTOP stop = decode(in, out);
  in.giveBack();
  storeWindow(out);
  if (stop == EXPAND_WRITE_FAILED) return {stop, out.rc, out.sent};
  if (!out.send() || std::fflush(output) != 0) {
    if (out.rc == NO_ERROR) out.failed();
    return {EXPAND_WRITE_FAILED, out.rc, out.sent};
  }
  if (stop == EXPAND_READ_FAILED) return {stop, input->rc, out.sent};
  return {stop, NO_ERROR, out.sent};
}

void ExpandFile(PBITFILE input, FILE* output) {
  EXPANDRESULT result = ExpandStream(input, output);
  if (result.stop == EXPAND_WRITE_FAILED || result.stop == EXPAND_DONE) return;
  fatal_error("Fatal error in InputBit!\n");
}
