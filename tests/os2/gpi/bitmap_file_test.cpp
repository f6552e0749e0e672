#include "os2/gpi/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "os2/gpi/bitmap_array.h"
#include "tests/os2/gpi/bitmap_bytes.h"

namespace {

using gpitest::Bytes;
using os2::gpi::Bitmap;

constexpr uint32_t kOpaque = 0xFF000000u;

// A 3 x 2 RLE8 bitmap: bottom row red, red, blue; top row green, blue and
// one pixel the stream skips (index 0, red).
Bytes smallRle8() {
  return gpitest::bitmap2(3, 2, 8, 1, {0xFF0000, 0x00FF00, 0x0000FF},
                          {2, 0, 1, 2, 0, 0, 1, 1, 1, 2, 0, 1});
}

Bytes resourceFile(const std::string& name) {
  const char* source = std::getenv("OS2_TEST_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/install/resources/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(BitmapFile, DecodesRle8WithItsColourTable) {
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(smallRle8(), &bitmap, &error)) << error;
  ASSERT_EQ(bitmap.width(), 3u);
  ASSERT_EQ(bitmap.height(), 2u);
  EXPECT_EQ(bitmap.bitCount(), 8);
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0xFF0000);
  EXPECT_EQ(bitmap.pixel(2, 0), kOpaque | 0x0000FF);
  EXPECT_EQ(bitmap.pixel(0, 1), kOpaque | 0x00FF00);
  EXPECT_EQ(bitmap.pixel(1, 1), kOpaque | 0x0000FF);
  EXPECT_EQ(bitmap.pixel(2, 1), kOpaque | 0xFF0000);
}

TEST(BitmapFile, DecodesUncompressedDepthsWithPaddedRows) {
  // 1 bit: 9 pixels need two bytes, padded to four; rows bottom-up.
  Bytes mono = gpitest::bitmap2(9, 2, 1, 0, {0x000000, 0xFFFFFF},
                                {0x80, 0x80, 0, 0, 0x7F, 0x00, 0, 0});
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(mono, &bitmap, &error)) << error;
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque | 0xFFFFFF);
  EXPECT_EQ(bitmap.pixel(8, 0), kOpaque | 0xFFFFFF);
  EXPECT_EQ(bitmap.pixel(1, 0), kOpaque);
  EXPECT_EQ(bitmap.pixel(0, 1), kOpaque);
  EXPECT_EQ(bitmap.pixel(7, 1), kOpaque | 0xFFFFFF);

  // 4 bits, high nibble first.
  Bytes nibbles = gpitest::bitmap2(3, 1, 4, 0, {0, 0x112233, 0x445566}, {0x12, 0x10, 0, 0});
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
  gpitest::put32(b, 14 + 12 + 6);
  gpitest::put32(b, 12);
  gpitest::put16(b, 2);
  gpitest::put16(b, 1);
  gpitest::put16(b, 1);
  gpitest::put16(b, 1);
  b.insert(b.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF, 0x40, 0, 0, 0});
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmap(b, &bitmap, &error)) << error;
  EXPECT_EQ(bitmap.pixel(0, 0), kOpaque);
  EXPECT_EQ(bitmap.pixel(1, 0), kOpaque | 0xFFFFFF);
}

struct Damage {
  const char* name;
  size_t offset;
  uint32_t value;
};

class MalformedBitmap : public ::testing::TestWithParam<Damage> {};

TEST_P(MalformedBitmap, GivesAnError) {
  Bytes file = smallRle8();
  gpitest::set32(file, GetParam().offset, GetParam().value);
  Bitmap bitmap;
  std::string error;
  EXPECT_FALSE(os2::gpi::decodeBitmap(file, &bitmap, &error));
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedBitmap,
    ::testing::Values(Damage{"type", 0, 0x4D41}, Damage{"info_size", gpitest::kCbFix, 13},
                      Damage{"info_size_large", gpitest::kCbFix, 65}, Damage{"zero_width", gpitest::kWidth, 0},
                      Damage{"huge", gpitest::kWidth, 0x10000}, Damage{"planes", gpitest::kPlanes, 2},
                      Damage{"bits", gpitest::kBitCount, 16}, Damage{"rle4", gpitest::kCompression, 2},
                      Damage{"colours", gpitest::kColorsUsed, 257},
                      Damage{"bits_offset", gpitest::kOffBits, 0xFFFFFF},
                      Damage{"image_size", gpitest::kImageSize, 1000},
                      Damage{"narrower", gpitest::kWidth, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BitmapFile, EveryTruncationIsRefusedCleanly) {
  const Bytes whole = smallRle8();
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
    const Bytes file = resourceFile(e.file);
    ASSERT_FALSE(file.empty()) << e.file;
    Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(os2::gpi::decodeBitmap(file, &bitmap, &error)) << e.file << ": " << error;
    EXPECT_EQ(bitmap.width(), e.width);
    EXPECT_EQ(bitmap.height(), e.height);
    EXPECT_EQ(bitmap.bitCount(), 8);
  }
}

TEST(BitmapArray, FindsTheFourImagesOfTheIcon) {
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmapArray(resourceFile("vandrel.ico"), &images, &error)) << error;
  ASSERT_EQ(images.size(), 4u);
  const struct {
    ULONG size;
    bool color;
    USHORT cxDisplay;
  } expected[] = {{16, false, 0}, {32, true, 0}, {20, false, 0}, {40, true, 1024}};
  for (size_t i = 0; i < 4; ++i) {
    const os2::gpi::IconImage& icon = images[i];
    EXPECT_EQ(icon.width, expected[i].size) << i;
    EXPECT_EQ(icon.height, expected[i].size) << i;
    EXPECT_EQ(icon.color, expected[i].color) << i;
    EXPECT_EQ(icon.bitCount, expected[i].color ? 4 : 1) << i;
    EXPECT_EQ(icon.cxDisplay, expected[i].cxDisplay) << i;
    EXPECT_EQ(icon.hotspot.x, static_cast<LONG>(expected[i].size / 2)) << i;
    // A disc: the corners show the screen, the centre is drawn.
    const ULONG mid = icon.width / 2;
    EXPECT_EQ(icon.image.pixel(0, 0) >> 24, 0u) << i;
    EXPECT_EQ(icon.image.pixel(mid, mid) >> 24, 0xFFu) << i;
  }
  EXPECT_EQ(os2::gpi::pickIcon(images, 40, 1024, 768), &images[3]);
  EXPECT_EQ(os2::gpi::pickIcon(images, 32, 1024, 768), &images[1]);
  EXPECT_EQ(os2::gpi::pickIcon(images, 16, 640, 480), &images[0]);
}

TEST(BitmapArray, RefusesLoopsAndTruncation) {
  const Bytes icon = resourceFile("vandrel.ico");
  ASSERT_GT(icon.size(), 200u);
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  Bytes self = icon;
  const uint32_t next = self[6] | (self[7] << 8);
  ASSERT_NE(next, 0u);
  gpitest::set32(self, next + 6, next);  // the second header names itself as the next
  EXPECT_FALSE(os2::gpi::decodeBitmapArray(self, &images, &error));
  for (size_t length : {size_t{0}, size_t{13}, size_t{40}, icon.size() / 2, icon.size() - 1}) {
    const Bytes cut(icon.begin(), icon.begin() + static_cast<long>(length));
    EXPECT_FALSE(os2::gpi::decodeBitmapArray(cut, &images, &error)) << "length " << length;
  }
}

}  // namespace
