// Painting reaches the driver: what was repainted is presented, all of it.
#include "os2/pm/paint.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "os2/gpi/screen.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

// Checks repainting through two outlets: the rectangles the Recorder was given to present, and the
// pixels of the desktop screen. Each test first lets painting settle and empties the record, then
// makes one change and pumps messages on its own thread, because its windows paint only while that
// thread handles messages. Two of the tests also keep a clone of the screen after the partial
// repaint, force a full repaint and expect no pixel to differ. dialogPaints, shared by the dialog
// procedure and those two tests, tells whether the dialog itself had to paint.
MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One single area must contain all of r, shared edges included; two areas that only cover it
// together do not count.
bool covers(const std::vector<RECTL>& areas, const RECTL& r) {
  return std::any_of(areas.begin(), areas.end(), [&](const RECTL& a) {
    return a.xLeft <= r.xLeft && a.yBottom <= r.yBottom && a.xRight >= r.xRight && a.yTop >= r.yTop;
  });
}

class PaintTest : public PmTest {};

TEST_F(PaintTest, RepaintingTheDesktopPresentsEveryWindowRepainted) {
  WinRegisterClass(hab_, "Plain", plainProc, 0, 0);
  const RECTL left{10, 10, 110, 60}, right{500, 400, 700, 500};
  HWND a = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, left.xLeft, left.yBottom,
                           left.xRight - left.xLeft, left.yTop - left.yBottom, NULLHANDLE, HWND_TOP, 1,
                           nullptr, nullptr);
  HWND b = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, right.xLeft, right.yBottom,
                           right.xRight - right.xLeft, right.yTop - right.yBottom, NULLHANDLE, HWND_TOP, 2,
                           nullptr, nullptr);
  ASSERT_TRUE(a && b);
  // The condition is never true, so this pumps for the whole 50 ms and its false result is
  // ignored.
  pumpUntil([] { return false; }, std::chrono::milliseconds(50));  // the first paint
  // Rectangles from the first paint would satisfy covers() below without any repaint, so they are
  // dropped.
  Recorder::instance().takePresented();

  ASSERT_TRUE(WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE));
  std::vector<RECTL> areas;
  // takePresented() empties the record at each call, so the rectangles are gathered in areas
  // across calls; the two windows may be presented at different times.
  pumpUntil([&] {
    for (const RECTL& r : Recorder::instance().takePresented()) areas.push_back(r);
    return covers(areas, left) && covers(areas, right);
  });
  EXPECT_TRUE(covers(areas, left)) << "the lower window was repainted but never presented";
  EXPECT_TRUE(covers(areas, right));
  WinDestroyWindow(a);
  WinDestroyWindow(b);
}

// Counts WM_PAINT for the dialog window alone: its controls are windows with procedures of their
// own. Set it to 0 before each change to be measured.
int dialogPaints = 0;

MRESULT countingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) ++dialogPaints;
  if (msg == WM_DRAWITEM && SHORT1FROMMP(mp1) == IDC_SLIDER) {
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    // FALSE leaves the other parts of the slider to the control's own drawing; TRUE below says the
    // strip is already drawn.
    if (item->idItem != SDA_RIBBONSTRIP) return MRFROMSHORT(FALSE);
    WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
    return MRFROMSHORT(TRUE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

bool inside(const RECTL& inner, const RECTL& outer) {
  return inner.xLeft >= outer.xLeft && inner.yBottom >= outer.yBottom && inner.xRight <= outer.xRight &&
         inner.yTop <= outer.yTop;
}

// The loops run over a's size, so b must be at least as large. Each comparison adds 0 or 1.
int differingPixels(const os2::gpi::Screen& a, const os2::gpi::Screen& b) {
  int differing = 0;
  for (LONG y = 0; y < a.height(); ++y)
    for (LONG x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// A progress dialog's percentage and slider change many times a second: they
// repaint alone (with what overlaps them), and the screen is then what a
// repaint of the whole dialog gives.
TEST_F(PaintTest, AControlsChangeRepaintsThatControlAloneAsTheWholeDialogWould) {
  registerTestResources();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, countingDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  // The percentage over the slider's shaft (the installer's status dialog has
  // them overlap by two rows): whichever paints later paints over the other.
  SWP slider, percent;
  WinQueryWindowPos(WinWindowFromID(dialog, IDC_SLIDER), &slider);
  WinQueryWindowPos(WinWindowFromID(dialog, IDT_PERCENT), &percent);
  // Both are children of the dialog, so their positions share one origin. With a slider 40 high
  // and a text 20 high, the text goes 10 above the slider's bottom edge, which centres it.
  WinSetWindowPos(WinWindowFromID(dialog, IDT_PERCENT), NULLHANDLE, slider.x + 100,
                  slider.y + (slider.cy - percent.cy) / 2, 0, 0, SWP_MOVE);
  // The move's own repainting must finish here, or it would be counted against the first change.
  ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }));

  // Each alone: the other of the two is there to be painted over, or to paint over it.
  const std::vector<std::function<void()>> changes = {
      [&] { WinSetDlgItemText(dialog, IDT_PERCENT, "57%"); },
      [&] {
        // With SMA_RANGEVALUE, 114 is a distance in pixels from the home position, not a tick
        // number.
        WinSendDlgItemMsg(dialog, IDC_SLIDER, SLM_SETSLIDERINFO,
                          MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMSHORT(114));
      }};
  for (size_t i = 0; i < changes.size(); ++i) {
    dialogPaints = 0;
    changes[i]();
    ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }));
    EXPECT_EQ(dialogPaints, 0) << "change " << i << ": the dialog around the controls painted again";
    // A copy is needed because the repaint below draws on the same desktop screen.
    const std::unique_ptr<os2::gpi::Screen> alone = os2::gpi::desktopScreen().clone();

    WinInvalidateRect(dialog, nullptr, TRUE);
    // An idle painter alone would not show that the dialog was repainted, so the count must have
    // risen too.
    ASSERT_TRUE(pumpUntil([] { return dialogPaints > 0 && os2::pm::paintIdle(); }));
    EXPECT_EQ(differingPixels(*alone, os2::gpi::desktopScreen()), 0) << "change " << i;
  }
  WinDestroyWindow(dialog);
}

// A window closed over a dialog: only the place it took paints again, and it
// shows what a repaint of the whole screen gives.
TEST_F(PaintTest, AWindowGoneRepaintsOnlyThePlaceItTook) {
  registerTestResources();
  WinRegisterClass(hab_, "Plain", plainProc, 0, 0);
  HWND below = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, countingDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(below, NULLHANDLE);
  WinSetWindowPos(below, HWND_TOP, 100, 100, 0, 0, SWP_MOVE | SWP_ZORDER);
  SWP place;
  WinQueryWindowPos(below, &place);
  // For a dialog at 100,100 that is 200 wide and 150 high, this gives 200,150 to 340,280: it hides
  // the upper right part and sticks out 40 to the right and 30 above. Closing the window thus
  // uncovers both dialog and desktop.
  const RECTL took{place.x + place.cx / 2, place.y + place.cy / 3, place.x + place.cx + 40,
                   place.y + place.cy + 30};
  HWND above = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, took.xLeft, took.yBottom,
                               took.xRight - took.xLeft, took.yTop - took.yBottom, NULLHANDLE, HWND_TOP, 1,
                               nullptr, nullptr);
  ASSERT_NE(above, NULLHANDLE);
  WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE);
  ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }));
  Recorder::instance().takePresented();

  dialogPaints = 0;
  WinDestroyWindow(above);
  ASSERT_TRUE(pumpUntil([] { return dialogPaints > 0 && os2::pm::paintIdle(); }));
  const std::vector<RECTL> presented = Recorder::instance().takePresented();
  // With nothing presented, the loop below would pass without checking anything.
  ASSERT_FALSE(presented.empty());
  for (const RECTL& r : presented)
    EXPECT_TRUE(inside(r, took)) << r.xLeft << "," << r.yBottom << " " << r.xRight << "," << r.yTop;
  const std::unique_ptr<os2::gpi::Screen> part = os2::gpi::desktopScreen().clone();

  WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE);
  ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }));
  EXPECT_EQ(differingPixels(*part, os2::gpi::desktopScreen()), 0);
  WinDestroyWindow(below);
}

}  // namespace
