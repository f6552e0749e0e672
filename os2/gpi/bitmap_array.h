// Icons and pointers in the OS/2 bitmap-array form: a chain of "BA" headers
// (type, size, offset of the next header or 0, the display size the image is
// meant for), each followed by an image: an "IC"/"PT" monochrome one (one
// 1-bit mask bitmap of twice the height: the XOR mask in the lower half, the
// AND mask in the upper), or a "CI"/"CP" colour one (the same mask bitmap,
// then the header of a colour bitmap of the image's size). A file may also
// hold a single image without the array header.
//
// A file is listed first, from its headers alone, and only the image chosen
// is decoded: the images of a whole file together may have at most
// kMostIconPixels pixels, so that no icon file can ask for more memory than
// an icon needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/gpi/bitmap.h"
#include "os2/os2def.h"

namespace os2::gpi {

constexpr uint64_t kMostIconPixels = 1u << 20;  // 64 images of 128 x 128

struct IconImage {
  size_t offset = 0;  // of the image's own header ("IC", "CI", ...) in the file
  ULONG width = 0;
  ULONG height = 0;
  POINTL hotspot{};
  USHORT cxDisplay = 0;  // 0 x 0: meant for any display
  USHORT cyDisplay = 0;
  bool color = false;
  USHORT bitCount = 1;  // of the colour bitmap, 1 for a monochrome image
  // Filled by decodeIconImage:
  std::vector<uint8_t> andMask;  // 0 or 1 per pixel, bottom row first
  std::vector<uint8_t> xorMask;
  Bitmap image;  // the composed picture; alpha 0 where the AND mask shows the screen
};

// Every image of the array, in order, from the headers: sizes, kinds and
// displays, not the pixels. False with a reason for a malformed array, or
// one whose images have more than kMostIconPixels pixels in all.
bool listIconImages(std::span<const uint8_t> file, std::vector<IconImage>* images, std::string* error);

// The masks and picture of one image that listIconImages gave.
bool decodeIconImage(std::span<const uint8_t> file, IconImage* icon, std::string* error);

// Every image of the array listed and decoded.
bool decodeBitmapArray(std::span<const uint8_t> file, std::vector<IconImage>* images, std::string* error);

// The image to show at `size` pixels on a display of the given size: the
// colour one of that size meant for the display, else any of that size
// (colour first), else the nearest size. Null for an empty list.
const IconImage* pickIcon(const std::vector<IconImage>& images, ULONG size, USHORT cxDisplay,
                          USHORT cyDisplay);

}  // namespace os2::gpi
