// Frames: minimise and restore with WM_MINMAXFRAME and the restore values,
// the frame rectangle, the menu bar and the system menu's Close.
#include <vector>

#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

class FrameTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
    static const MENUITEMDEF items[] = {{45067, MIS_TEXT, 0, "~About...", nullptr}};
    static const MENUDEF menu = {256, 437, 1, items};
    static const RESOURCEDEF resource = {RT_MENU, 256, &menu, sizeof menu};
    WinRegisterResources(NULLHANDLE, &resource, 1);
  }
};

std::vector<ULONG> minmaxFlags;
std::vector<ULONG> commands;

MRESULT FrameDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_MINMAXFRAME:
      minmaxFlags.push_back(static_cast<PSWP>(PVOIDFROMMP(mp1))->fl);
      return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      commands.push_back(LONGFROMMP(mp1) | (ULONG(SHORT1FROMMP(mp2)) << 24));
      return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, MinimiseKeepsTheRestoreValuesAndRestoreUsesThem) {
  minmaxFlags.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FrameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_TRUE(WinSetWindowPos(dialog, HWND_TOP, 111, 122, 333, 244, SWP_MOVE | SWP_SIZE));
  std::thread user([&] {
    os2::pm::desktopView().deliver(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr,
                                   std::chrono::seconds(5));
  });
  ASSERT_TRUE(pumpUntil([] { return minmaxFlags.size() == 1; }));
  SWP swp;
  WinQueryWindowPos(dialog, &swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  EXPECT_LT(swp.cy, 244);
  EXPECT_TRUE(minmaxFlags[0] & SWP_MINIMIZE);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_XRESTORE), 111);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_YRESTORE), 122);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_CXRESTORE), 333);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_CYRESTORE), 244);
  WinPostMsg(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  ASSERT_TRUE(pumpUntil([] { return minmaxFlags.size() == 2; }));
  EXPECT_TRUE(minmaxFlags[1] & SWP_RESTORE);
  WinQueryWindowPos(dialog, &swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.x, 111);
  EXPECT_EQ(swp.cy, 244);
  joinPumping(user);
  WinDestroyWindow(dialog);
}

TEST_F(FrameTest, MaximiseFillsTheDesktopAndKeepsTheRestoreValues) {
  minmaxFlags.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FrameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  WinSetWindowPos(dialog, HWND_TOP, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE));
  SWP swp;
  WinQueryWindowPos(dialog, &swp);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  EXPECT_EQ(swp.cx, 1024);
  EXPECT_EQ(swp.cy, 768);
  // Minimised from there, it still restores to the rectangle it had before.
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_CXRESTORE), 300);
  WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
  WinQueryWindowPos(dialog, &swp);
  EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.cy, 200);
  ASSERT_EQ(minmaxFlags.size(), 3u);
  EXPECT_TRUE(minmaxFlags[0] & SWP_MAXIMIZE);
  WinDestroyWindow(dialog);
}

TEST_F(FrameTest, FrameRectangleEnclosesTheClientWithTitleBarAndMenu) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FrameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  RECTL client{0, 0, 249, 279};
  RECTL frame = client;
  ASSERT_TRUE(WinCalcFrameRect(dialog, &frame, FALSE));
  EXPECT_LT(frame.xLeft, 0);
  EXPECT_GT(frame.xRight, 249);
  LONG titleOnly = frame.yTop;
  EXPECT_GT(titleOnly, 279 + 10);
  RECTL back = frame;
  ASSERT_TRUE(WinCalcFrameRect(dialog, &back, TRUE));
  EXPECT_EQ(back.xLeft, 0);
  EXPECT_EQ(back.yBottom, 0);
  EXPECT_EQ(back.xRight, 249);
  EXPECT_EQ(back.yTop, 279);
  ASSERT_NE(WinLoadMenu(dialog, NULLHANDLE, 256), NULLHANDLE);
  frame = client;
  WinCalcFrameRect(dialog, &frame, FALSE);
  EXPECT_GT(frame.yTop, titleOnly);  // the menu bar takes room too
  EXPECT_EQ(WinLoadMenu(dialog, NULLHANDLE, 999), NULLHANDLE);
  EXPECT_EQ(lastError(), PMERR_RESOURCE_NOT_FOUND);
  WinDestroyWindow(dialog);
}

TEST_F(FrameTest, MenuItemsAndCloseReachTheWindowAsCommands) {
  commands.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FrameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  HWND menu = WinLoadMenu(dialog, NULLHANDLE, 256);
  std::thread user([&] {
    auto& view = os2::pm::desktopView();
    view.deliver(menu, MM_SELECTITEM, MPFROM2SHORT(45067, FALSE), nullptr, std::chrono::seconds(5));
    clickAt(menu, 5, 5);  // the first item starts at the left
    view.deliver(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr, std::chrono::seconds(5));
  });
  joinPumping(user);
  std::vector<ULONG> expected = {45067 | (CMDSRC_MENU << 24), 45067 | (CMDSRC_MENU << 24), DID_CANCEL};
  pumpUntil([] { return commands.size() == 3; }, std::chrono::milliseconds(500));
  EXPECT_EQ(commands, expected);
  WinDestroyWindow(dialog);
}

TEST_F(FrameTest, CloseOnAPlainFramePostsQuit) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Plain", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
  QMSG qmsg;
  int dispatched = 0;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0) && dispatched < 100) {
    WinDispatchMsg(hab_, &qmsg);
    ++dispatched;
  }
  EXPECT_EQ(qmsg.msg, ULONG(WM_QUIT));
  WinDestroyWindow(frame);
}

}  // namespace
