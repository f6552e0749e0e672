// RLE8, the run-length encoding of 8-bit bitmaps: pairs of a count and a
// colour index (a run), or a zero and an escape: 0 end of line, 1 end of
// bitmap, 2 a delta (two bytes: right, up), 3 to 255 that many literal
// indices padded to an even length. Rows go from the bottom up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/os2def.h"

namespace os2::gpi {

// Decodes into width x height indices, bottom row first; pixels the stream
// skips stay 0. False with a reason in *error for a stream that would write
// outside the bitmap or ends before the bitmap does.
bool decodeRle8(std::span<const uint8_t> stream, ULONG width, ULONG height, std::vector<uint8_t>* indices,
                std::string* error);

}  // namespace os2::gpi
