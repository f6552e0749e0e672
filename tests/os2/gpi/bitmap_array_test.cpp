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

// The images of a whole file are bounded together, so that a small file of
// headers sharing one large mask cannot ask for gigabytes.
TEST(BitmapArray, BoundsThePixelsOfTheWholeFile) {
  const struct {
    uint32_t count, size;
    bool accepted;
  } cases[] = {
      {64, 128, true},    // exactly the bound
      {1, 1024, true},    // one large image
      {64, 129, false},   // just past it
      {1, 1025, false},   // one image past it
      {64, 1024, false},  // 64 M pixels from 128 KiB of bits
  };
  for (const auto& c : cases) {
    const Bytes file = gpitest::iconArray(c.count, c.size);
    std::vector<os2::gpi::IconImage> images;
    std::string error;
    EXPECT_EQ(os2::gpi::listIconImages(file, &images, &error), c.accepted) << c.count << " x " << c.size;
    EXPECT_EQ(os2::gpi::decodeBitmapArray(file, &images, &error), c.accepted) << c.count << " x " << c.size;
    if (c.accepted) {
      ASSERT_EQ(images.size(), c.count);
      EXPECT_EQ(images.back().image.pixel(c.size - 1, c.size - 1), 0xFF000000u);
    } else {
      EXPECT_TRUE(images.empty());
      EXPECT_NE(error.find("more than 1048576 pixels"), std::string::npos) << error;
    }
  }
}

// Listing reads headers only; the one image decoded is the one asked for.
TEST(BitmapArray, DecodesOnlyTheImageAskedFor) {
  const Bytes icon = gpitest::resourceFile("vandrel.ico");
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  ASSERT_TRUE(os2::gpi::listIconImages(icon, &images, &error)) << error;
  ASSERT_EQ(images.size(), 4u);
  for (const os2::gpi::IconImage& listed : images)
    EXPECT_TRUE(listed.andMask.empty() && listed.image.width() == 0);
  os2::gpi::IconImage chosen = *os2::gpi::pickIcon(images, 40, 1024, 768);
  ASSERT_TRUE(os2::gpi::decodeIconImage(icon, &chosen, &error)) << error;
  EXPECT_EQ(chosen.image.width(), 40u);
  EXPECT_EQ(chosen.image.pixel(20, 20) >> 24, 0xFFu);
}

}  // namespace
