/*
 * Walks the stream two bytes at a time, with x and y as the write position and i as the read
 * position. Each step checks both the input left and the room in the line before it writes or
 * advances, so i never passes the end of the input and in.size() - i cannot wrap.
 */
#include "os2/gpi/rle8.h"

#include <algorithm>

namespace os2::gpi {

namespace {

enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

}  // namespace

bool decodeRle8(std::span<const uint8_t> in, ULONG width, ULONG height, std::vector<uint8_t>* indices,
                std::string* error) {
  indices->assign(static_cast<size_t>(width) * height, 0);
  uint64_t x = 0, y = 0;
  size_t i = 0;
  auto fail = [&](const char* what) {
    *error = std::string("RLE8 data: ") + what + " at byte " + std::to_string(i);
    return false;
  };
  // x may equal width after a full line; nothing wraps to the next line until an end of line or a
  // delta moves y.
  auto fits = [&](uint64_t count) { return y < height && x + count <= width; };
  uint8_t* out = indices->data();
  while (true) {
    if (in.size() - i < 2) {
      // Some encoders stop after the last line without an end-of-bitmap code.
      if (y >= height && i == in.size()) return true;
      return fail("ends before the end of the bitmap");
    }
    const uint8_t count = in[i], value = in[i + 1];
    if (count > 0) {
      if (!fits(count)) return fail("run past the end of a line");
      std::fill_n(out + y * width + x, count, value);
      x += count;
      i += 2;
      continue;
    }
    switch (value) {
      case kEndOfLine:
        if (y >= height) return fail("end of line above the top line");
        x = 0;
        ++y;
        i += 2;
        break;
      case kEndOfBitmap:
        return true;
      case kDelta:
        if (in.size() - i < 4) return fail("delta cut short");
        x += in[i + 2];
        y += in[i + 3];
        // y == height is allowed only at x = 0, the same position that the last end of line
        // leaves.
        if (x > width || y > height || (y == height && x > 0)) return fail("delta outside the bitmap");
        i += 4;
        break;
      default: {
        // A run of 3 indices takes 4 bytes after its escape pair, so i moves on by 6 while x moves
        // by 3.
        const size_t padded = value + (value & 1u);
        if (in.size() - i - 2 < padded) return fail("literal run cut short");
        if (!fits(value)) return fail("literal run past the end of a line");
        std::copy_n(in.data() + i + 2, value, out + y * width + x);
        x += value;
        i += 2 + padded;
        break;
      }
    }
  }
}

}  // namespace os2::gpi
