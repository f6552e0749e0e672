// The installer's compressed file format, which the decoder reads and the
// encoder writes exactly: no header, no stored length, no checksum; one
// stream of bit fields (bytes from the most significant bit, fields most
// significant bit first, no alignment), read as tokens:
//
//   literal        1, byte (8 bits)                       the byte
//   match          0, position (14 bits, 1 to 16383),      length code + 3 bytes (3 to 18)
//                     length code (4 bits)                 copied from the window at position
//   end of stream  0, position 0 (14 bits)                 stop; no length field follows
//
// Bits after the end token are ignored. The window is one 16384-byte ring for
// the whole process, zero-filled when first obtained and never cleared; every
// file starts writing at index 1, each byte stored at the output position,
// which then advances modulo 16384. A position is an absolute window index,
// not a distance. A match copies one byte at a time, each read before it is
// stored and stored before the next is read, so a source that runs into the
// bytes being written repeats them, and a match at the output position itself
// copies the bytes written 16384 before. A compressor should refer only to
// window bytes that the same file has written: other indices hold zeros
// during a run's first file and an earlier file's bytes afterwards.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t LZSS_INDEX_BITS = 14;
inline constexpr std::uint32_t LZSS_LENGTH_BITS = 4;
inline constexpr std::uint32_t LZSS_WINDOW_SIZE = 1u << LZSS_INDEX_BITS;  // 16384
inline constexpr std::uint32_t LZSS_END_OF_STREAM = 0;                    // the position that ends the stream
inline constexpr std::uint32_t LZSS_START_POSITION = 1;                   // where each file starts writing
inline constexpr std::uint32_t LZSS_LITERAL_FLAG = 1;
inline constexpr std::uint32_t LZSS_MATCH_FLAG = 0;
inline constexpr std::uint32_t LZSS_BREAK_EVEN = 2;  // a match this long or shorter costs more than literals
inline constexpr std::uint32_t LZSS_MIN_MATCH = LZSS_BREAK_EVEN + 1;  // length code 0
inline constexpr std::uint32_t LZSS_MAX_MATCH = LZSS_MIN_MATCH + (1u << LZSS_LENGTH_BITS) - 1;  // 18
inline constexpr std::uint32_t LZSS_LITERAL_BITS = 1 + 8;
inline constexpr std::uint32_t LZSS_MATCH_BITS = 1 + LZSS_INDEX_BITS + LZSS_LENGTH_BITS;
inline constexpr std::uint32_t LZSS_END_BITS = 1 + LZSS_INDEX_BITS;
