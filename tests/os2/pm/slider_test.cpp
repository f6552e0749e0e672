// The slider: the arm set in pixels or increments, and an owner-drawn ribbon
// strip that really lands on the screen.
#include "os2/gpi/screen.h"
#include "os2/pm/paint.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

class SliderTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
  }
};

RECTL ribbon{};
int ribbonsDrawn = 0;

MRESULT ribbonDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DRAWITEM && SHORT1FROMMP(mp1) == IDC_SLIDER) {
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    if (item->idItem != SDA_RIBBONSTRIP) return MRFROMSHORT(FALSE);
    WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
    ribbon = item->rclItem;
    ++ribbonsDrawn;
    return MRFROMSHORT(TRUE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(SliderTest, TheOwnerDrawnRibbonIsBlueOnTheScreenUpToTheArm) {
  ribbonsDrawn = 0;
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ribbonDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  // 57 percent: the arm goes to 114 pixels from the home end.
  ASSERT_TRUE(WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO,
                                MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMSHORT(114)));
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_QUERYSLIDERINFO,
                                           MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr)),
            114);
  ASSERT_TRUE(pumpUntil([] { return ribbonsDrawn > 0; }));
  EXPECT_EQ(ribbon.xRight - ribbon.xLeft, 114);
  HWND slider = WinWindowFromID(dialog, IDC_SLIDER);
  SWP dlg, sld;
  WinQueryWindowPos(dialog, &dlg);
  WinQueryWindowPos(slider, &sld);
  LONG y = dlg.y + sld.y + (ribbon.yBottom + ribbon.yTop) / 2;
  auto& screen = os2::gpi::desktopScreen();
  EXPECT_EQ(screen.pixel(dlg.x + sld.x + ribbon.xLeft + 1, y), 0x0000FFu);
  EXPECT_EQ(screen.pixel(dlg.x + sld.x + (ribbon.xLeft + ribbon.xRight) / 2, y), 0x0000FFu);
  EXPECT_EQ(screen.pixel(dlg.x + sld.x + ribbon.xRight - 6, y), 0x0000FFu);  // up to the arm
  EXPECT_NE(screen.pixel(dlg.x + sld.x + ribbon.xRight + 8, y), 0x0000FFu);  // past the arm it is not
  WinDestroyWindow(dialog);
}

// 201 increments a whole pixel apart: the shaft is 200 pixels long, so the
// arm at 200 pixels (a progress bar's 100 %) has the ribbon fill all of it.
TEST_F(SliderTest, AtTheLastIncrementTheRibbonFillsTheWholeShaft) {
  ribbonsDrawn = 0;
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ribbonDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  HWND slider = WinWindowFromID(dialog, IDC_SLIDER);
  SWP dlg, sld;
  WinQueryWindowPos(dialog, &dlg);
  WinQueryWindowPos(slider, &sld);
  ASSERT_GT(sld.cx, 220) << "the test needs a slider wider than its increments span";
  ASSERT_TRUE(WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO,
                                MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMSHORT(200)));
  ASSERT_TRUE(pumpUntil([] { return ribbonsDrawn > 0; }));
  EXPECT_EQ(ribbon.xRight - ribbon.xLeft, 200);
  EXPECT_NEAR(ribbon.xLeft + 100, sld.cx / 2, 1);  // centred in the window
  // Past the arm there is no shaft left, only the slider's background.
  LONG y = dlg.y + sld.y + (ribbon.yBottom + ribbon.yTop) / 2;
  EXPECT_EQ(os2::gpi::desktopScreen().pixel(dlg.x + sld.x + ribbon.xRight + 8, y), 0xCCCCCCu);
  WinDestroyWindow(dialog);
}

// The ribbon fills the groove between its lines, and the arm stands raised:
// lit top and left, black and a shadow line at bottom and right.
TEST_F(SliderTest, TheRibbonLiesInsideTheGrooveAndTheArmIsRaised) {
  namespace colour = os2::pm::colour;
  ribbonsDrawn = 0;
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ribbonDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO,
                    MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMSHORT(100));
  ASSERT_TRUE(pumpUntil([] { return ribbonsDrawn > 0; }));
  ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }));
  POINTL at = os2::pm::screenOriginOf(WinWindowFromID(dialog, IDC_SLIDER));
  auto& screen = os2::gpi::desktopScreen();
  auto pixel = [&](LONG x, LONG y) { return screen.pixel(at.x + x, at.y + y); };
  LONG x = (ribbon.xLeft + ribbon.xRight) / 2;
  EXPECT_EQ(pixel(x, ribbon.yBottom), 0x0000FFu);
  EXPECT_EQ(pixel(x, ribbon.yTop - 1), 0x0000FFu);
  EXPECT_EQ(pixel(x, ribbon.yTop), colour::kShadow) << "the groove's top line shows above the ribbon";
  EXPECT_EQ(pixel(x, ribbon.yBottom - 1), colour::kWhite) << "and its bottom line below it";
  // The arm at 100 pixels, its middle where the ribbon ends.
  SWP slider;
  WinQueryWindowPos(WinWindowFromID(dialog, IDC_SLIDER), &slider);
  // It stands a shaft's height above and below the shaft's middle, clear of
  // the window's lowest rows, which the status dialog's percentage shares.
  const LONG middle = (ribbon.yBottom + ribbon.yTop) / 2;
  LONG left = ribbon.xRight - 5, right = ribbon.xRight + 5, bottom = middle - 8, top = middle + 8;
  LONG y = middle + 3;
  EXPECT_EQ(pixel(left + 2, bottom - 1), colour::kFace);
  EXPECT_EQ(pixel(left + 2, top), colour::kFace);
  EXPECT_EQ(pixel(left, y), colour::kWhite);
  EXPECT_EQ(pixel(left + 2, top - 1), colour::kWhite);
  EXPECT_EQ(pixel(right - 1, y), colour::kBlack);
  EXPECT_EQ(pixel(right - 2, y), colour::kShadow);
  EXPECT_EQ(pixel(left + 2, bottom), colour::kBlack);
  EXPECT_EQ(pixel(left + 2, bottom + 1), colour::kShadow);
  EXPECT_EQ(pixel(left + 2, y), colour::kFace);
  WinDestroyWindow(dialog);
}

TEST_F(SliderTest, IncrementsMapOntoTheShaft) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ribbonDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  MPARAM byIncrement = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
  MPARAM byPixel = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
  WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO, byIncrement, MPFROMSHORT(200));  // the far end
  USHORT far = SHORT1FROMMR(WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_QUERYSLIDERINFO, byPixel, nullptr));
  WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO, byIncrement, MPFROMSHORT(100));
  USHORT half = SHORT1FROMMR(WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_QUERYSLIDERINFO, byPixel, nullptr));
  EXPECT_GT(far, 100);
  EXPECT_NEAR(half, far / 2, 1);
  EXPECT_FALSE(
      WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTPOSITION, 0), nullptr));
  WinDestroyWindow(dialog);
}

}  // namespace
