#include "os2/gpi/screen.h"

#include <gtest/gtest.h>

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

}  // namespace
