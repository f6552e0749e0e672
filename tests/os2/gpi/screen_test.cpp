#include "os2/gpi/screen.h"

#include <gtest/gtest.h>

namespace {

using os2::gpi::Screen;

// A screen filled in the background reads as filled, and filling it with its
// first colour after something was drawn still fills.
TEST(Screen, FilledInTheBackgroundReadsAndDrawsAsOneFilledAtOnce) {
  for (Screen::Fill fill : {Screen::Fill::kNow, Screen::Fill::kInBackground}) {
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
  }
}

}  // namespace
