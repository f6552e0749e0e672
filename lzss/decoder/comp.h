// Expansion of one compressed installation file into its target file.
#pragma once

#include "lzss/decoder/lzss.h"
#include "os2/os2def.h"

// Expands `source` into `target` (created or replaced) and returns the size of
// the target afterwards; 0 when the source or the target cannot be opened, a
// write fails, or the expansion is empty. The expansion is written beside the
// target and takes its place only when whole: whatever fails leaves the
// target as it was. A source that ends before its end token, or cannot be
// read, ends the process through fatal_error.
ULONG CopyExpand(PCSZ source, PCSZ target);

// CopyExpand for a caller that must know whether the target is whole: returns
// 0 when the target holds the complete expansion (an empty one too), or the
// OS/2 code why not: the source or the target could not be opened (2, 3, 5,
// ...; no target is created when the source fails), a write or the closing
// of the target failed (112 for a full disk), or the window could not be
// obtained (8); in each of these cases the target is as it was before.
// *pcbTarget, when given, receives what CopyExpand returns.
// A malformed source ends the process as in CopyExpand; expandStream
// (lzss.h) is the decoder for callers that must not end.
ULONG copyExpandResult(PCSZ source, PCSZ target, PULONG pcbTarget);
