// Writing the screen as a PNG file, and failing cleanly where it cannot.
#include "os2/gpi/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "os2/gpi/screen.h"

namespace {

TEST(PngWriter, WritesTheScreenTopRowFirst) {
  os2::gpi::Screen screen(3, 2, 0xFFFFFF);
  // Coordinates grow upwards and the right and top edges are exclusive, so this covers only the
  // pixel at x 0, y 1, in the upper of the two rows.
  screen.fill(RECTL{0, 1, 1, 2}, 0x0000FF, screen.bounds());  // top-left pixel blue
  const std::string path = testing::TempDir() + "/snapshot.png";
  std::string error;
  ASSERT_TRUE(os2::gpi::writePng(screen, path, &error)) << error;

  png_image image{};
  // libpng wants the version before reading begins and the format before the buffer is sized: 3 by
  // 2 pixels of 3 bytes are 18 bytes.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(rgb[3], 255);  // the next pixel is white
  std::filesystem::remove(path);
}

TEST(PngWriter, FailsCleanlyWhereItCannotWrite) {
  os2::gpi::Screen screen(2, 2);
  std::string error;
  EXPECT_FALSE(os2::gpi::writePng(screen, "/nonexistent-dir/x.png", &error));
  EXPECT_FALSE(error.empty());
  // The directory is writable, but the rectangle lies wholly outside the 2 by 2 screen, so there
  // is nothing to write.
  EXPECT_FALSE(os2::gpi::writePng(screen, RECTL{5, 5, 9, 9}, testing::TempDir() + "/x.png", &error));
}

}  // namespace
