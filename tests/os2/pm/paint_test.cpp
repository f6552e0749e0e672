// Painting reaches the driver: what was repainted is presented, all of it.
#include <algorithm>

#include "pm_fixture.h"

namespace {

using namespace pmtest;

MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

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
  pumpUntil([] { return false; }, std::chrono::milliseconds(50));  // the first paint
  Recorder::instance().takePresented();

  ASSERT_TRUE(WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE));
  std::vector<RECTL> areas;
  pumpUntil([&] {
    for (const RECTL& r : Recorder::instance().takePresented()) areas.push_back(r);
    return covers(areas, left) && covers(areas, right);
  });
  EXPECT_TRUE(covers(areas, left)) << "the lower window was repainted but never presented";
  EXPECT_TRUE(covers(areas, right));
  WinDestroyWindow(a);
  WinDestroyWindow(b);
}

}  // namespace
