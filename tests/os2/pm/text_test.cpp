// Text as PM's screen fonts draw it: every pixel of a text is the text's
// colour or the background's, in the dialog font and in the system font;
// menus take their owner's font.
#include <map>

#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"
#include "os2/pm/dialog.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/paint.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;
namespace colour = os2::pm::colour;

class TextTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
  }
  bool settled() {
    return pumpUntil([] { return os2::pm::paintIdle(); }, std::chrono::seconds(5));
  }
};

// The colours in a rectangle of the screen, with how many pixels each.
std::map<uint32_t, int> coloursIn(const RECTL& r) {
  std::map<uint32_t, int> seen;
  const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) ++seen[screen.pixel(x, y)];
  return seen;
}

RECTL onScreen(HWND hwnd) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  POINTL at = os2::pm::screenOriginOf(hwnd);
  return {at.x, at.y, at.x + swp.cx, at.y + swp.cy};
}

// The title bar right of the system-menu icon, where only the title shows.
RECTL captionOf(HWND frame) {
  RECTL r = onScreen(frame);
  LONG t = os2::pm::titleBarHeight();
  return {r.xLeft + 3 + t, r.yTop - 3 - t, r.xRight - 3, r.yTop - 3};
}

HWND popupOf(HWND owner) {
  for (auto& w : os2::pm::desktopView().windows())
    if (w.className == "menu" && w.owner == owner && w.visible) return w.hwnd;
  return NULLHANDLE;
}

TEST_F(TextTest, TextsInTheDialogFontAndTheSystemFontHaveNoColourBetweenInkAndBackground) {
  struct Case {
    const char* font;  // the dialog's; null for the system font
    LONG x;
  };
  for (const Case& c : {Case{"8.Helv", 10}, Case{nullptr, 400}}) {
    SCOPED_TRACE(c.font ? c.font : "system font");
    DLGDEF def = kAsk;
    def.pszFont = c.font;
    def.x = SHORT(c.x);
    HWND dialog = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, def, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    WinShowWindow(dialog, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, dialog);
    ASSERT_TRUE(settled());
    for (auto [where, inkOn] :
         {std::pair{captionOf(dialog), std::pair{colour::kTitle, colour::kWhite}},
          std::pair{onScreen(WinWindowFromID(dialog, 60)), std::pair{colour::kFace, colour::kBlack}}}) {
      std::map<uint32_t, int> seen = coloursIn(where);
      EXPECT_EQ(seen.size(), 2u) << "a colour between ink and background";
      EXPECT_GT(seen[inkOn.first], 0);
      EXPECT_GT(seen[inkOn.second], 10) << "the text shows";
    }
    WinDestroyWindow(dialog);
  }
}

// PM's presentation parameters pass from owner to owned window: a dialog's
// system menu is in the dialog's font, a frame's without one in the system font.
TEST_F(TextTest, TheSystemMenuIsInItsFramesFont) {
  LONG heights[2] = {};
  int i = 0;
  for (const char* font : {"8.Helv", static_cast<const char*>(nullptr)}) {
    DLGDEF def = kAsk;
    def.pszFont = font;
    HWND dialog = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, def, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    WinShowWindow(dialog, TRUE);
    os2::pm::openSystemMenu(dialog);
    HWND menu = popupOf(dialog);
    ASSERT_NE(menu, NULLHANDLE);
    EXPECT_EQ(os2::pm::windowFont(menu), font ? font : "");
    ASSERT_TRUE(settled());
    std::map<uint32_t, int> seen = coloursIn(onScreen(menu));
    for (auto [rgb, count] : seen)
      EXPECT_TRUE(rgb == colour::kFace || rgb == colour::kBlack || rgb == colour::kWhite ||
                  rgb == colour::kShadow || rgb == colour::kDisabledText)
          << std::hex << rgb << " in the menu";
    heights[i++] = onScreen(menu).yTop - onScreen(menu).yBottom;
    WinDestroyWindow(menu);
    WinDestroyWindow(dialog);
  }
  auto helv = os2::pm::fontNamed("8.Helv");
  ASSERT_TRUE(helv);
  EXPECT_EQ(heights[0], 7 * (helv->metrics().lMaxBaselineExt + 4) + 4);  // its seven items
  EXPECT_GT(heights[1], heights[0]);                                     // the system font is the larger
}

}  // namespace
