// Drawing in a presentation space: fills, clipping, bitmaps and text.
#include "os2/gpi/presentation_space.h"

#include <gtest/gtest.h>

#include <memory>

#include "os2/gpi/bitmap.h"
#include "os2/gpi/font.h"
#include "os2/gpi/handles.h"
#include "os2/gpi/screen.h"
#include "os2/gpi/services.h"
#include "os2/win.h"

namespace {

using os2::gpi::PresentationSpace;
using os2::gpi::Screen;

constexpr uint32_t kGrey = 0xCCCCCC;
constexpr uint32_t kBlue = 0x0000FF;

// A window at (20, 10) on the screen, 40 x 30, of which only x < 50 is visible.
struct Window {
  // The order of the members matters: ps is built on screen, and hps is the handle of ps. The
  // destructor takes the handle out before either goes.
  Screen screen{100, 80, kGrey};
  std::shared_ptr<PresentationSpace> ps =
      std::make_shared<PresentationSpace>(screen, POINTL{20, 10}, RECTL{20, 10, 50, 40});
  HPS hps = os2::gpi::presentationSpaces().add(ps);
  ~Window() { os2::gpi::presentationSpaces().remove(hps); }

  // Counting over the whole screen, not just the window, also finds pixels painted where none
  // should be.
  int count(uint32_t rgb) const {
    int n = 0;
    for (LONG y = 0; y < screen.height(); ++y)
      for (LONG x = 0; x < screen.width(); ++x) n += screen.pixel(x, y) == rgb;
    return n;
  }
};

TEST(PresentationSpace, RibbonStripFillIsReallyBlue) {
  Window w;
  // The slider's ribbon strip, in window coordinates.
  const RECTL strip{2, 5, 12, 9};
  // The window's origin moves the strip to x 22 to 31 and y 15 to 18 on the screen.
  ASSERT_EQ(os2::gpi::fillRect(w.hps, &strip, CLR_BLUE), TRUE);
  EXPECT_EQ(w.screen.pixel(22, 15), kBlue);  // lower-left of the strip
  EXPECT_EQ(w.screen.pixel(31, 18), kBlue);  // upper-right, inclusive
  EXPECT_EQ(w.screen.pixel(32, 18), kGrey);  // right and top edges are exclusive
  EXPECT_EQ(w.screen.pixel(31, 19), kGrey);
  EXPECT_EQ(w.count(kBlue), 10 * 4);
}

TEST(PresentationSpace, DrawsOnlyInsideItsClip) {
  Window w;
  ASSERT_TRUE(w.ps->fillRect(RECTL{-100, -100, 1000, 1000}, CLR_RED));
  EXPECT_EQ(w.count(0xFF0000), 30 * 30);  // x 20..49, y 10..39
  EXPECT_EQ(w.screen.pixel(19, 20), kGrey);
  EXPECT_EQ(w.screen.pixel(50, 20), kGrey);

  // At (-50, -50) in the window the bitmap spans x -30 to 69 and y -40 to 59 on the screen, which
  // covers the whole clip, so just its 30 by 30 visible pixels may change.
  os2::gpi::Bitmap bitmap(100, 100, 8, os2::gpi::kOpaque | 0x00FF00);
  w.ps->drawBitmap(bitmap, POINTL{-50, -50});
  EXPECT_EQ(w.count(0x00FF00), 30 * 30);
}

TEST(PresentationSpace, BadColoursAndStaleHandlesChangeNothing) {
  Window w;
  const RECTL all{0, 0, 40, 30};
  EXPECT_EQ(os2::gpi::fillRect(w.hps, &all, 16), FALSE);
  EXPECT_EQ(os2::gpi::fillRect(w.hps, nullptr, CLR_BLUE), FALSE);
  const HPS stale = w.hps;
  // The destructor of w removes the same handle a second time, so removing one that is already
  // gone has to be harmless.
  os2::gpi::presentationSpaces().remove(stale);
  EXPECT_EQ(os2::gpi::fillRect(stale, &all, CLR_BLUE), FALSE);
  EXPECT_EQ(os2::gpi::fillRect(NULLHANDLE, &all, CLR_BLUE), FALSE);
  EXPECT_EQ(w.count(kGrey), 100 * 80);
}

TEST(PresentationSpace, TransparentBitmapPixelsKeepTheScreen) {
  Window w;
  // Every pixel starts as 0, without the kOpaque bits. Black that should be drawn needs those bits
  // set.
  os2::gpi::Bitmap icon(2, 1, 4, 0);  // transparent
  icon.setPixel(1, 0, os2::gpi::kOpaque | kBlue);
  w.ps->drawBitmap(icon, POINTL{0, 0});
  EXPECT_EQ(w.screen.pixel(20, 10), kGrey);
  EXPECT_EQ(w.screen.pixel(21, 10), kBlue);
}

TEST(PresentationSpace, TextInksTheGlyphBoxAndStaysClipped) {
  Window w;
  std::string error;
  auto font = os2::gpi::Font::open("8.Helv", &error);
  ASSERT_TRUE(font) << error;
  w.ps->setFont(font);
  // Starts inside the window and runs past the clip's right edge.
  w.ps->drawText(POINTL{2, 10}, "HHHHHHHHHH", 0x000000);
  int inked = 0;
  for (LONG y = 0; y < 80; ++y) {
    for (LONG x = 0; x < 100; ++x) {
      // Whatever differs from the background counts as ink, so blended pixels at the edges of a
      // glyph are held to the bounds as well.
      if (w.screen.pixel(x, y) == kGrey) continue;
      ++inked;
      // The text starts at (22, 20) on the screen, the window's origin plus (2, 10), and 50 is the
      // right edge of the clip.
      EXPECT_TRUE(x >= 22 && x < 50 && y >= 20 && y < 20 + font->metrics().lMaxAscender) << x << "," << y;
    }
  }
  // Without this the test would pass if no text were drawn at all.
  EXPECT_GT(inked, 20);
}

}  // namespace
