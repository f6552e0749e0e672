// Finding the images of an icon's bitmap array, and refusing malformed arrays.
#include "os2/gpi/bitmap_array.h"

#include <gtest/gtest.h>

#include "tests/os2/gpi/bitmap_bytes.h"

namespace {

using gpitest::Bytes;

// Decodes the icon file of the installer and checks each image in it, then damages copies of the
// file and expects a refusal. The images are compared by index, so their order in the file
// matters, also for the choice made by pickIcon.
TEST(BitmapArray, FindsTheFourImagesOfTheIcon) {
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeBitmapArray(gpitest::resourceFile("vandrel.ico"), &images, &error)) << error;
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
    // The top byte of a pixel is its opacity: 0 lets the screen through, 0xFF is fully drawn.
    EXPECT_EQ(icon.image.pixel(0, 0) >> 24, 0u) << i;
    EXPECT_EQ(icon.image.pixel(mid, mid) >> 24, 0xFFu) << i;
  }
  // pickIcon answers with a pointer into the vector, so addresses are compared, and the vector
  // must not change while such a pointer is in use.
  EXPECT_EQ(os2::gpi::pickIcon(images, 40, 1024, 768), &images[3]);
  EXPECT_EQ(os2::gpi::pickIcon(images, 32, 1024, 768), &images[1]);
  EXPECT_EQ(os2::gpi::pickIcon(images, 16, 640, 480), &images[0]);
}

TEST(BitmapArray, RefusesLoopsAndTruncation) {
  const Bytes icon = gpitest::resourceFile("vandrel.ico");
  // Makes the header bytes read below certain to exist, and half the file longer than the fixed
  // cut of 40.
  ASSERT_GT(icon.size(), 200u);
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  Bytes self = icon;
  // The offset of the next header is stored from byte 6, low byte first. It is counted from the
  // start of the file, so next + 6 is the same field in the second header.
  const uint32_t next = self[6] | (self[7] << 8);
  ASSERT_NE(next, 0u);
  gpitest::set32(self, next + 6, next);  // the second header names itself as the next
  EXPECT_FALSE(os2::gpi::decodeBitmapArray(self, &images, &error));
  // Cuts at nothing, early in the headers, halfway and one byte before the end, so that even the
  // last byte counts as needed.
  for (size_t length : {size_t{0}, size_t{13}, size_t{40}, icon.size() / 2, icon.size() - 1}) {
    const Bytes cut(icon.begin(), icon.begin() + static_cast<long>(length));
    EXPECT_FALSE(os2::gpi::decodeBitmapArray(cut, &images, &error)) << "length " << length;
  }
}

}  // namespace
