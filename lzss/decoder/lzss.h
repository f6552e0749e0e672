// LZSS expansion: the decoder of the compressed format (lzss/format.h).
// An expansion runs on a context (context.h), which holds the window; the
// calls without one use the process's default context, on which only one
// expansion may run at a time.
//
// CopyExpand, and copyExpandResult that tells its caller whether the target
// holds the whole expansion, are in comp.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lzss/decoder/bitio.h"
#include "lzss/decoder/context.h"
#include "lzss/format.h"

// Why an expansion stopped.
typedef enum _EXPANDSTOP {
  EXPAND_DONE,            // the end token was read
  EXPAND_TRUNCATED,       // the input ended before the end token: not a whole compressed file
  EXPAND_READ_FAILED,     // reading the input failed (rc)
  EXPAND_WRITE_FAILED,    // writing or flushing the output failed (rc; 112 for a full disk)
  EXPAND_NO_MEMORY,       // the window could not be obtained (rc 8)
  EXPAND_WINDOW_UNKNOWN,  // a match read the window that the context does not know (forgetWindow)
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
EXPANDRESULT expandStream(PBITFILE input, FILE* output);
// The same on `context` (on this thread; other contexts may expand meanwhile).
EXPANDRESULT expandStream(LzssContext& context, PBITFILE input, FILE* output);

// expandStream for large streams (the tool, CopyExpand): a thread of its
// own writes each chunk of the output while the next is decoded. Nothing else
// may use `output` until it returns. After a failed write a few more chunks
// (2 MiB at most) may be decoded, and kept in the window, before the
// expansion stops.
EXPANDRESULT expandStreamOverlapped(PBITFILE input, FILE* output);

// The installer's decoder: expandStream, where a truncated or unreadable
// input, or a missing window, ends in fatal_error. A failed write stops the
// expansion; the caller finds it with ferror on `output`.
void ExpandFile(PBITFILE input, FILE* output);
