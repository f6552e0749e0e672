// Icons and pointers in the OS/2 bitmap-array form: a chain of "BA" headers
// (type, size, offset of the next header or 0, the display size the image is
// meant for), each followed by an image: an "IC"/"PT" monochrome one (one
// 1-bit mask bitmap of twice the height: the XOR mask in the lower half, the
// AND mask in the upper), or a "CI"/"CP" colour one (the same mask bitmap,
// then the header of a colour bitmap of the image's size). A file may also
// hold a single image without the array header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/gpi/bitmap.h"
#include "os2/os2def.h"

namespace os2::gpi {

struct IconImage {
  ULONG width = 0;
  ULONG height = 0;
  POINTL hotspot{};
  USHORT cxDisplay = 0;  // 0 x 0: meant for any display
  USHORT cyDisplay = 0;
  bool color = false;
  USHORT bitCount = 1;           // of the colour bitmap, 1 for a monochrome image
  std::vector<uint8_t> andMask;  // 0 or 1 per pixel, bottom row first
  std::vector<uint8_t> xorMask;
  Bitmap image;  // the composed picture; alpha 0 where the AND mask shows the screen
};

// Every image of the array, in order. False with a reason for a malformed one.
bool decodeBitmapArray(std::span<const uint8_t> file, std::vector<IconImage>* images, std::string* error);

// The image to show at `size` pixels on a display of the given size: the
// colour one of that size meant for the display, else any of that size
// (colour first), else the nearest size. Null for an empty list.
const IconImage* pickIcon(const std::vector<IconImage>& images, ULONG size, USHORT cxDisplay,
                          USHORT cyDisplay);

}  // namespace os2::gpi
