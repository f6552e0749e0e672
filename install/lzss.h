// LZSS expansion: the decoder of the installer's compressed files.
//
// The format, which a compressor must write exactly: no header, no stored
// length, no checksum; one stream of bit fields in the order of bitio.h
// (bytes from the most significant bit, fields most significant bit first, no
// alignment), read as tokens:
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
// not a distance. A match copies one byte at a time, each stored before the
// next is fetched, so a source that runs into the bytes being written repeats
// them. A compressor should refer only to window bytes that the same file
// has written: other indices hold zeros during a run's first file and an
// earlier file's bytes afterwards.
//
// Only one expansion may run at a time (the window is shared).
//
// CopyExpand, and CopyExpandResult that tells its caller whether the target
// holds the whole expansion, are in comp.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "install/bitio.h"

inline constexpr ULONG LZSS_INDEX_BITS = 14;
inline constexpr ULONG LZSS_LENGTH_BITS = 4;
inline constexpr ULONG LZSS_WINDOW_SIZE = 1u << LZSS_INDEX_BITS;  // 16384
inline constexpr ULONG LZSS_END_OF_STREAM = 0;                    // the position that ends the stream
inline constexpr ULONG LZSS_START_POSITION = 1;                   // where each file starts writing
inline constexpr ULONG LZSS_LITERAL_FLAG = 1;
inline constexpr ULONG LZSS_MATCH_FLAG = 0;
inline constexpr ULONG LZSS_BREAK_EVEN = 2;  // a match this long or shorter costs more than literals
inline constexpr ULONG LZSS_MIN_MATCH = LZSS_BREAK_EVEN + 1;                            // length code 0
inline constexpr ULONG LZSS_MAX_MATCH = LZSS_MIN_MATCH + (1u << LZSS_LENGTH_BITS) - 1;  // 18
inline constexpr ULONG LZSS_LITERAL_BITS = 1 + 8;
inline constexpr ULONG LZSS_MATCH_BITS = 1 + LZSS_INDEX_BITS + LZSS_LENGTH_BITS;
inline constexpr ULONG LZSS_END_BITS = 1 + LZSS_INDEX_BITS;

// Why an expansion stopped.
typedef enum _EXPANDSTOP {
  EXPAND_DONE,          // the end token was read
  EXPAND_TRUNCATED,     // the input ended before the end token: not a whole compressed file
  EXPAND_READ_FAILED,   // reading the input failed (rc)
  EXPAND_WRITE_FAILED,  // writing or flushing the output failed (rc; 112 for a full disk)
  EXPAND_NO_MEMORY,     // the window could not be obtained (rc 8)
} EXPANDSTOP;

typedef struct _EXPANDRESULT {
  EXPANDSTOP stop;
  ULONG rc;           // OS/2 code of the failure, 0 for EXPAND_DONE and EXPAND_TRUNCATED
  uint64_t cbOutput;  // expanded bytes that the output stream took
} EXPANDRESULT;

// The decoder, which never ends the process: expands `input` from its next
// bit up to and including the end token into `output`, and flushes `output`.
// It stops at the first failure; the bytes decoded before it are written and
// stay in the window. The input is left right after the end token. It
// neither opens nor closes either stream. It checks for a kill of the calling
// thread (DosTestCancel) every few hundred KiB of output.
EXPANDRESULT ExpandStream(PBITFILE input, FILE* output);

// The installer's decoder: ExpandStream, where a truncated or unreadable
// input, or a missing window, ends in fatal_error. A failed write stops the
// expansion; the caller finds it with ferror on `output`.
void ExpandFile(PBITFILE input, FILE* output);
