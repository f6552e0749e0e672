// Decoding bitmap files: every depth, both headers, compressed rows, and damage.
#include "os2/gpi/bitmap_file.h"

#include <gtest/gtest.h>

#include "tests/os2/gpi/bitmap_bytes.h"

namespace {

using gpitest::Bytes;
using os2::gpi::Bitmap;

using os2::gpi::kOpaque;

// A 3 x 2 RLE8 bitmap: bottom row red, red, blue; top row green, blue and
// one pixel the stream skips (index 0, red).
Bytes smallRle8() {
  // The stream is made of pairs: 2,0 is two pixels of colour 0, 1,2 one pixel of colour 2, and 0,0
  // ends the row. Then 1,1 and 1,2 give one pixel each of colours 1 and 2, and 0,1 ends the bitmap
  // with one pixel of the row unset.
  return gpitest::bitmap2(3, 2, 8, 1, {0xFF0000, 0x00FF00, 0x0000FF}, {2, 0, 1, 2, 0, 0, 1, 1, 1, 2, 0, 1});
}

TEST(BitmapFile, DecodesRle8WithItsColourTable) {
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(smallRle8(), &bitmap, &error)) << error;
  ASSERT_EQ(bitmap.width(), 3u);
  ASSERT_EQ(bitmap.height(), 2u);
  EXPECT_EQ(bitmap.bitCount(), 8);
  // Row 0 is the bottom row, as in the file.
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0xFF0000);
  EXPECT_EQ(bitmap.pixel(2, 0), kOpaque | 0x0000FF);
  EXPECT_EQ(bitmap.pixel(0, 1), kOpaque | 0x00FF00);
  EXPECT_EQ(bitmap.pixel(1, 1), kOpaque | 0x0000FF);
  EXPECT_EQ(bitmap.pixel(2, 1), kOpaque | 0xFF0000);
}

TEST(BitmapFile, DecodesUncompressedDepthsWithPaddedRows) {
  // 1 bit: 9 pixels need two bytes, padded to four; rows bottom-up.
  Bytes mono = gpitest::bitmap2(9, 2, 1, 0, {0x000000, 0xFFFFFF}, {0x80, 0x80, 0, 0, 0x7F, 0x00, 0, 0});
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(mono, &bitmap, &error)) << error;
  // The highest bit is the leftmost pixel. In the bottom row 0x80 sets pixel 0, and the second
  // byte, again 0x80, sets pixel 8. In the top row 0x7F leaves pixel 0 black and sets 1 to 7.
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0xFFFFFF);
  EXPECT_EQ(bitmap.pixel(8, 0), kOpaque | 0xFFFFFF);
  EXPECT_EQ(bitmap.pixel(1, 0), kOpaque);
  EXPECT_EQ(bitmap.pixel(0, 1), kOpaque);
  EXPECT_EQ(bitmap.pixel(7, 1), kOpaque | 0xFFFFFF);

  // 4 bits, high nibble first.
  Bytes nibbles = gpitest::bitmap2(3, 1, 4, 0, {0, 0x112233, 0x445566}, {0x12, 0x10, 0, 0});
  // The same bitmap object takes each result in turn. The bytes 0x12 0x10 are read as the indexes
  // 1, 2 and 1; the last nibble is padding.
  ASSERT_TRUE(os2::gpi::decodeBitmap(nibbles, &bitmap, &error)) << error;
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0x112233);
  EXPECT_EQ(bitmap.pixel(1, 0), kOpaque | 0x445566);
  EXPECT_EQ(bitmap.pixel(2, 0), kOpaque | 0x112233);

  // 24 bits, blue green red.
  Bytes direct = gpitest::bitmap2(1, 1, 24, 0, {}, {0x30, 0x20, 0x10, 0});
  ASSERT_TRUE(os2::gpi::decodeBitmap(direct, &bitmap, &error)) << error;
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0x102030);
}

TEST(BitmapFile, ReadsTheOldHeaderWithThreeByteColours) {
  Bytes b;
  gpitest::put16(b, 0x4D42);
  gpitest::put32(b, 0);
  gpitest::put32(b, 0);
  // The pixels start after the file header of 14 bytes, an info header of 12 and two colours of 3
  // bytes, at offset 32.
  gpitest::put32(b, 14 + 12 + 6);
  gpitest::put32(b, 12);
  // This header has 16-bit fields: width 2, height 1, one plane and one bit per pixel.
  gpitest::put16(b, 2);
  gpitest::put16(b, 1);
  gpitest::put16(b, 1);
  gpitest::put16(b, 1);
  // Black and white, then one row padded to four bytes: 0x40 is 01 in its top bits, so pixel 0 is
  // black and pixel 1 white.
  b.insert(b.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF, 0x40, 0, 0, 0});
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(b, &bitmap, &error)) << error;
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque);
  EXPECT_EQ(bitmap.pixel(1, 0), kOpaque | 0xFFFFFF);
}

struct Damage {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  size_t offset;
  uint32_t value;
};

class MalformedBitmap : public ::testing::TestWithParam<Damage> {};

TEST_P(MalformedBitmap, GivesAnError) {
  Bytes file = smallRle8();
  // Four bytes are written whatever the field's width, so a value for a 16-bit field also sets the
  // two bytes behind it.
  gpitest::set32(file, GetParam().offset, GetParam().value);
  Bitmap bitmap;
  std::string error;
  EXPECT_FALSE(os2::gpi::decodeBitmap(file, &bitmap, &error));
  EXPECT_FALSE(error.empty());
}

// Each value lies outside what the decoder takes for this file: 257 colours are one more than 8
// bits can index, and an image size of 1000 goes past the 12 bytes present. "narrower" is valid as
// a header, but the first row of the stream then sets three pixels where only two fit.
INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedBitmap,
    ::testing::Values(Damage{"type", 0, 0x4D41}, Damage{"info_size", gpitest::kCbFix, 13},
                      Damage{"info_size_large", gpitest::kCbFix, 65},
                      Damage{"zero_width", gpitest::kWidth, 0}, Damage{"huge", gpitest::kWidth, 0x10000},
                      Damage{"planes", gpitest::kPlanes, 2}, Damage{"bits", gpitest::kBitCount, 16},
                      Damage{"rle4", gpitest::kCompression, 2}, Damage{"colours", gpitest::kColorsUsed, 257},
                      Damage{"bits_offset", gpitest::kOffBits, 0xFFFFFF},
                      Damage{"image_size", gpitest::kImageSize, 1000},
                      Damage{"narrower", gpitest::kWidth, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BitmapFile, EveryTruncationIsRefusedCleanly) {
  const Bytes whole = smallRle8();
  // Runs from the empty file to one byte short of the whole, where only the end mark of the stream
  // is incomplete.
  for (size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
    Bitmap bitmap;
    std::string error;
    EXPECT_FALSE(os2::gpi::decodeBitmap(cut, &bitmap, &error)) << "length " << length;
  }
}

TEST(BitmapFile, DecodesTheInstallerBitmaps) {
  struct Expected {
    const char* file;
    ULONG width, height;
  };
  for (const Expected& e : {Expected{"logo.bmp", 249, 279}, Expected{"aboutlogo.bmp", 64, 64}}) {
    const Bytes file = gpitest::resourceFile(e.file);
    // resourceFile gives no bytes when the file cannot be read, so a wrong source directory is
    // reported here and not as a decoding error.
    ASSERT_FALSE(file.empty()) << e.file;
    Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(os2::gpi::decodeBitmap(file, &bitmap, &error)) << e.file << ": " << error;
    EXPECT_EQ(bitmap.width(), e.width);
    EXPECT_EQ(bitmap.height(), e.height);
    EXPECT_EQ(bitmap.bitCount(), 8);
  }
}

}  // namespace
