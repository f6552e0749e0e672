// The layout of a compressed installation file, as the installer's expander
// reads it: a bit stream of tokens with no header, most significant bit first.
#pragma once

#include <cstdint>

#include "lzss/format.h"

namespace lzss {

inline constexpr uint32_t kWindowSize = LZSS_WINDOW_SIZE;  // window slots; positions are slot indexes
inline constexpr uint32_t kWindowMask = kWindowSize - 1;
inline constexpr int kPositionBits = LZSS_INDEX_BITS;
inline constexpr int kLengthBits = LZSS_LENGTH_BITS;
inline constexpr uint32_t kMinMatch = LZSS_MIN_MATCH;  // length code 0
inline constexpr uint32_t kMaxMatch = LZSS_MAX_MATCH;
inline constexpr int kLiteralCost = LZSS_LITERAL_BITS;
inline constexpr int kMatchCost = LZSS_MATCH_BITS;
inline constexpr int kEndCost = LZSS_END_BITS;

// The expander stores byte k of a file (counting from 0) in slot
// (k + LZSS_START_POSITION) mod kWindowSize, and slot 0 is never a match start because position
// LZSS_END_OF_STREAM ends the stream.
inline constexpr uint32_t slotOf(uint64_t offset) {
  return static_cast<uint32_t>(offset + LZSS_START_POSITION) & kWindowMask;
}

// A match reaches back at most a window: the expander reads each byte of a
// match before it stores the next, so a match at the slot it is about to
// overwrite copies the bytes of 16384 before. The window is not cleared
// between files, so a match never reaches before the start of the file.
inline constexpr uint32_t kMaxDistance = kWindowSize;

}  // namespace lzss
