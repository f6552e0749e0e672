// Screen pixels in the layouts X servers give their images.
#include "os2/drivers/x11_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using os2::drivers::PixelFormat;

// Pixels are 0xRRGGBB. The first two have three different bytes each, so a swapped channel or byte
// order shows; white shows that bits outside the masks stay 0.
const uint32_t kPixels[] = {0xFF8040, 0x123456, 0x000000, 0xFFFFFF};

// The buffer has no padding at the row's end: packed 24 bits take 4 * (24 / 8) = 12 bytes. 5-5-5
// must give its size as 16, since 15 / 8 would leave one byte a pixel.
std::vector<unsigned char> convert(const PixelFormat& format) {
  std::vector<unsigned char> out(4 * size_t(format.bitsPerPixel / 8));
  os2::drivers::convertRow(format, kPixels, 4, out.data());
  return out;
}

TEST(X11Pixels, EachLayoutGetsTheColoursInItsOwnPlaces) {
  struct Case {
    const char* what;
    PixelFormat format;
    std::vector<unsigned char> bytes;
  };
  // In 5-5-5, 123456 is 00010 00110 01010 = 0x08CA, stored low byte first as CA 08. White is
  // 0x7FFF, as no mask covers the top bit.
  const Case cases[] = {
      {"32 bits, the screen's own layout",
       {32, false, 0xFF0000, 0x00FF00, 0x0000FF},
       {0x40, 0x80, 0xFF, 0, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}},
      {"32 bits, most significant byte first",
       {32, true, 0xFF0000, 0x00FF00, 0x0000FF},
       {0, 0xFF, 0x80, 0x40, 0, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}},
      {"32 bits, blue and red swapped",
       {32, false, 0x0000FF, 0x00FF00, 0xFF0000},
       {0xFF, 0x80, 0x40, 0, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}},
      {"24 bits packed",
       {24, false, 0xFF0000, 0x00FF00, 0x0000FF},
       {0x40, 0x80, 0xFF, 0x56, 0x34, 0x12, 0, 0, 0, 0xFF, 0xFF, 0xFF}},
      // 5-6-5: FF8040 is 11111 100000 01000 = 0xFC08, 123456 is 00010 001101 01010 = 0x11AA.
      {"16 bits, 5-6-5", {16, false, 0xF800, 0x07E0, 0x001F}, {0x08, 0xFC, 0xAA, 0x11, 0, 0, 0xFF, 0xFF}},
      {"16 bits, 5-6-5, most significant byte first",
       {16, true, 0xF800, 0x07E0, 0x001F},
       {0xFC, 0x08, 0x11, 0xAA, 0, 0, 0xFF, 0xFF}},
      // 5-5-5: FF8040 is 11111 10000 01000 = 0x7E08.
      {"15 bits, 5-5-5", {16, false, 0x7C00, 0x03E0, 0x001F}, {0x08, 0x7E, 0xCA, 0x08, 0, 0, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.format), c.bytes) << c.what;
}

TEST(X11Pixels, OnlyTheScreensOwnLayoutIsCopiedAsItIs) {
  // Each refused format below differs from this one in one respect: byte order, pixel size or
  // masks. The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_TRUE((PixelFormat{32, false, 0xFF0000, 0x00FF00, 0x0000FF}.isScreenLayout()));
  EXPECT_FALSE((PixelFormat{32, true, 0xFF0000, 0x00FF00, 0x0000FF}.isScreenLayout()));
  EXPECT_FALSE((PixelFormat{24, false, 0xFF0000, 0x00FF00, 0x0000FF}.isScreenLayout()));
  EXPECT_FALSE((PixelFormat{32, false, 0x0000FF, 0x00FF00, 0xFF0000}.isScreenLayout()));
}

}  // namespace
