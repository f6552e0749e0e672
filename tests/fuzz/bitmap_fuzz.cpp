// Bitmap, icon array and RLE8 decoding of arbitrary bytes: an error value or
// a picture, never a read or write outside the buffers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/gpi/bitmap_array.h"
#include "os2/gpi/bitmap_file.h"
#include "os2/gpi/rle8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  std::string error;
  os2::gpi::Bitmap bitmap;
  os2::gpi::decodeBitmap(in, &bitmap, &error);
  std::vector<os2::gpi::IconImage> icons;
  os2::gpi::decodeBitmapArray(in, &icons, &error);
  if (size > 2) {
    // The first two bytes choose the picture's size, the rest is the stream.
    std::vector<uint8_t> indices;
    os2::gpi::decodeRle8(in.subspan(2), data[0] % 64 + 1, data[1] % 64 + 1, &indices, &error);
  }
  return 0;
}
