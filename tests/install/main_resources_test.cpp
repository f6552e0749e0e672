// The installer's pictures, read back with the platform's own decoders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os2/gpi/bitmap.h"
#include "os2/gpi/bitmap_array.h"
#include "os2/gpi/bitmap_file.h"

namespace {

// Loads the installer's pictures from install/resources under the directory named by
// OS2_TEST_SOURCE_DIR, or under the current directory when that is unset, and runs the bytes
// through the os2::gpi decoders. The tests then hold sizes, colour depths, pixels and masks
// against fixed values. A file that cannot be opened gives an empty vector and no error, so it is
// left to the tests' own checks to notice it.
std::vector<uint8_t> resourceFile(const std::string& name) {
  const char* source = std::getenv("OS2_TEST_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/install/resources/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InstallerPictures, BitmapsAreRle8OfTheirSizes) {
  struct Case {
    const char* file;
    ULONG width, height;
  } cases[] = {{"logo.bmp", 249, 279}, {"aboutlogo.bmp", 64, 64}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = resourceFile(c.file);
    // 14 bytes of file header, 64 of bitmap header and 256 palette entries of four bytes (1024).
    // As an ASSERT it also keeps the byte indexes further down in range.
    ASSERT_GT(bytes.size(), 14u + 64u + 1024u) << c.file;
    os2::gpi::StoredImage image;
    std::string error;
    ASSERT_TRUE(os2::gpi::readStoredImage(bytes, 0, &image, &error)) << c.file << ": " << error;
    EXPECT_EQ(image.type, os2::gpi::kTypeBitmap);
    EXPECT_EQ(image.width, c.width) << c.file;
    EXPECT_EQ(image.height, c.height) << c.file;
    EXPECT_EQ(image.bitCount, 8) << c.file;
    EXPECT_EQ(image.palette.size(), 256u) << c.file;
    // The 2.x header (64 bytes) says RLE8.
    EXPECT_EQ(bytes[14], 64) << c.file;
    // The compression field starts 16 bytes into the bitmap header, low byte first, and 1 stands
    // for RLE8.
    EXPECT_EQ(bytes[14 + 16], 1) << c.file;
  }
}

// The About logo is its picture to the edges: no light bar along its top or
// bottom rows against the box's face.
TEST(InstallerPictures, TheAboutLogoHasNoBarsAlongItsEdges) {
  os2::gpi::StoredImage image;
  std::string error;
  ASSERT_TRUE(os2::gpi::readStoredImage(resourceFile("aboutlogo.bmp"), 0, &image, &error)) << error;
  os2::gpi::Bitmap logo = image.toBitmap();
  // The left edge at half height gives the colour to compare with; the mask drops the top byte,
  // which is no part of the colour.
  const uint32_t background = logo.pixel(0, logo.height() / 2) & 0xFFFFFF;
  for (ULONG y : {ULONG(0), ULONG(1), logo.height() - 2, logo.height() - 1}) {
    for (ULONG x = 0; x < logo.width(); ++x)
      ASSERT_EQ(logo.pixel(x, y) & 0xFFFFFF, background) << "row " << y << " column " << x;
  }
}

TEST(InstallerPictures, IconHoldsFourImages) {
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmapArray(resourceFile("vandrel.ico"), &images, &error)) << error;
  ASSERT_EQ(images.size(), 4u);
  struct Expected {
    ULONG size;
    bool color;
    USHORT cxDisplay, cyDisplay;
  } expected[] = {{16, false, 0, 0}, {32, true, 0, 0}, {20, false, 0, 0}, {40, true, 1024, 768}};
  // The images are matched by position, so their order in the file counts as well.
  for (size_t i = 0; i < 4; i++) {
    const os2::gpi::IconImage& image = images[i];
    EXPECT_EQ(image.width, expected[i].size) << i;
    EXPECT_EQ(image.height, expected[i].size) << i;
    EXPECT_EQ(image.color, expected[i].color) << i;
    EXPECT_EQ(image.bitCount, expected[i].color ? 4 : 1) << i;
    EXPECT_EQ(image.hotspot.x, LONG(expected[i].size / 2)) << i;
    EXPECT_EQ(image.hotspot.y, LONG(expected[i].size / 2)) << i;
    EXPECT_EQ(image.cxDisplay, expected[i].cxDisplay) << i;
    EXPECT_EQ(image.cyDisplay, expected[i].cyDisplay) << i;
    // A round picture: the corners show the screen, the middle does not.
    size_t n = expected[i].size;
    EXPECT_EQ(image.andMask[0], 1) << i;
    // The mask has one element per pixel, row after row: for size 16 the middle is 16 * 8 + 8 =
    // 136.
    EXPECT_EQ(image.andMask[n * (n / 2) + n / 2], 0) << i;
  }
}

}  // namespace
