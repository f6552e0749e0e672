#include "os2/gpi/screen.h"

#include <gtest/gtest.h>

#include "os2/gpi/bitmap.h"

namespace {

using os2::gpi::Screen;

// A screen whose rows get their first colour on first use reads and draws
// as one filled at once, and filling it with its first colour after
// something was drawn still fills.
TEST(Screen, FilledOnFirstUseReadsAndDrawsAsOneFilledAtOnce) {
  for (Screen::Fill fill : {Screen::Fill::kNow, Screen::Fill::kOnFirstUse}) {
    Screen screen(1024, 768, 0x008080, fill);
    const RECTL all = screen.bounds(), box{10, 10, 20, 20};
    screen.fill(all, 0x008080, all);  // nothing drawn yet: already so
    EXPECT_EQ(screen.pixel(0, 0), 0x008080u);
    EXPECT_EQ(screen.pixel(1023, 767), 0x008080u);
    screen.fill(box, 0xFF0000, all);
    EXPECT_EQ(screen.pixel(15, 15), 0xFF0000u);
    screen.fill(box, 0x008080, all);
    EXPECT_EQ(screen.pixel(15, 15), 0x008080u) << "a fill in the first colour after a drawing is a fill";
    screen.fill(box, 0x123456, all);
    const std::unique_ptr<Screen> copy = screen.clone();
    EXPECT_EQ(copy->pixel(15, 15), 0x123456u);
    EXPECT_EQ(copy->pixel(500, 500), 0x008080u);
    copy->fill(box, 0x000000, all);
    EXPECT_EQ(copy->pixel(15, 15), 0x000000u) << "a copy fills in its own first colour too";
    EXPECT_EQ(screen.pixel(9, 15), 0x008080u) << "the rest of a row drawn into";
    screen.fill({600, 700, 601, 701}, 0x000001, all);
    size_t other = 0;
    screen.read([&](const uint32_t* pixels, LONG width, LONG height, size_t stride) {
      for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) other += pixels[y * stride + x] != 0x008080u;
    });
    EXPECT_EQ(other, 10u * 10 + 1) << "every pixel not drawn on reads in the first colour";
  }
}

// A bitmap's opaque pixels replace the screen's and its transparent ones
// leave them, wherever a run of them starts and ends.
TEST(Screen, BlitCopiesOnlyOpaquePixels) {
  using os2::gpi::Bitmap;
  using os2::gpi::kOpaque;
  Screen screen(64, 8, 0x000000);
  Bitmap bitmap(21, 2, 24);
  for (ULONG x = 0; x < 21; ++x) {
    bitmap.setPixel(x, 0, kOpaque | (0x100 + x));
    bitmap.setPixel(x, 1, (x == 12 ? 0u : kOpaque) | (0x200 + x));  // one transparent pixel
  }
  const RECTL all = screen.bounds();
  screen.fill(all, 0x777777, all);
  screen.blit(bitmap, {3, 2}, all);
  for (LONG x = 0; x < 64; ++x) {
    const bool inside = x >= 3 && x < 24;
    EXPECT_EQ(screen.pixel(x, 2), inside ? 0x100u + (x - 3) : 0x777777u) << x;
    EXPECT_EQ(screen.pixel(x, 3), inside && x != 15 ? 0x200u + (x - 3) : 0x777777u) << x;
  }
  screen.blit(bitmap, {50, 5}, {0, 0, 60, 8});  // clipped on the right
  EXPECT_EQ(screen.pixel(59, 5), 0x100u + 9);
  EXPECT_EQ(screen.pixel(60, 5), 0x777777u);
}

}  // namespace
