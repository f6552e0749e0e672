// Frames: minimise and restore with WM_MINMAXFRAME and the restore values,
// the frame rectangle, the menu bar and the system menu's Close; the title
// bar dragged, the system menu, the system keys and minimised icons.
#include <algorithm>
#include <vector>

#include "os2/gpi/screen.h"
#include "os2/pm/dialog.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/paint.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

// Runs frames through minimising, maximising, dragging, menus, system keys and painting, and
// checks positions, commands and screen pixels. The dialogs use frameDlgProc, which notes messages
// in two global lists that a test clears before it counts on them. Input usually comes from a
// second thread that waits for each message to be handled, so the test thread has to pump
// meanwhile and join that thread before it looks at the results. Commands and painting may come
// later still, and are waited for with pumpUntil.
class FrameTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
    // The resource points at the menu and the menu at its items, so the three are static and stay
    // valid after SetUp returns.
    static const MENUITEMDEF items[] = {{45067, MIS_TEXT, 0, "~About...", nullptr}};
    static const MENUDEF menu = {256, 437, 1, items};
    static const RESOURCEDEF resource = {RT_MENU, 256, &menu, sizeof menu};
    WinRegisterResources(NULLHANDLE, &resource, 1);
  }
};

// Global because a window procedure has no access to the fixture. The lists outlive a test, so one
// that checks them has to clear them first.
std::vector<ULONG> minmaxFlags;
std::vector<ULONG> commands;

MRESULT frameDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_MINMAXFRAME:
      // For WM_MINMAXFRAME mp1 points at the SWP of the change; its flags are copied out here
      // because the pointer is good only while the message is handled.
      minmaxFlags.push_back(static_cast<PSWP>(PVOIDFROMMP(mp1))->fl);
      // FALSE leaves the change to the default handling, so the frame is still minimised,
      // maximised or restored.
      return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      // Packs the command and its source into one number: the id stays in the low bits and the
      // source goes into the top byte. Item 45067 chosen from a menu becomes 45067 | (CMDSRC_MENU
      // << 24), while a command with source 0 stays the bare id.
      commands.push_back(LONGFROMMP(mp1) | (ULONG(SHORT1FROMMP(mp2)) << 24));
      // Ends here without WinDefDlgProc, which would dismiss the dialog on a command; the tests go
      // on using the window afterwards.
      return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, MinimiseKeepsTheRestoreValuesAndRestoreUsesThem) {
  minmaxFlags.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_TRUE(WinSetWindowPos(dialog, HWND_TOP, 111, 122, 333, 244, SWP_MOVE | SWP_SIZE));
  // deliver() waits up to five seconds for the message to be handled. The window belongs to the
  // test thread, so the call is made from another thread while this one pumps.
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
  // The four window words hold the rectangle from before minimising, 111, 122, 333 and 244,
  // although the window itself now has the size of an icon.
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_XRESTORE), 111);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_YRESTORE), 122);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_CXRESTORE), 333);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_CYRESTORE), 244);
  // Posted and not sent, so it is handled inside the pumpUntil that follows, and the second entry
  // in minmaxFlags marks that it has been.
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
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  WinSetWindowPos(dialog, HWND_TOP, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE);
  // The zeros are not used as a rectangle: without SWP_MOVE and SWP_SIZE the frame takes its place
  // from SWP_MAXIMIZE, here the whole 1024 by 768 desktop.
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
  // One message for each of the three changes: maximise, minimise, restore. The SWP_MOVE |
  // SWP_SIZE call at the start adds none.
  ASSERT_EQ(minmaxFlags.size(), 3u);
  EXPECT_TRUE(minmaxFlags[0] & SWP_MAXIMIZE);
  WinDestroyWindow(dialog);
}

TEST_F(FrameTest, FrameRectangleEnclosesTheClientWithTitleBarAndMenu) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  RECTL client{0, 0, 249, 279};
  RECTL frame = client;
  // FALSE goes from client to frame rectangle. With the client's corner at 0, 0 the border puts
  // xLeft below zero, and the title bar adds more than 10 to the top edge at 279.
  ASSERT_TRUE(WinCalcFrameRect(dialog, &frame, FALSE));
  EXPECT_LT(frame.xLeft, 0);
  EXPECT_GT(frame.xRight, 249);
  LONG titleOnly = frame.yTop;
  EXPECT_GT(titleOnly, 279 + 10);
  RECTL back = frame;
  // TRUE goes the other way, from frame to client, and has to give back exactly the 0, 0, 249, 279
  // it began with.
  ASSERT_TRUE(WinCalcFrameRect(dialog, &back, TRUE));
  EXPECT_EQ(back.xLeft, 0);
  EXPECT_EQ(back.yBottom, 0);
  EXPECT_EQ(back.xRight, 249);
  EXPECT_EQ(back.yTop, 279);
  // Loading the menu attaches it to the dialog, so the same calculation now gives a higher top
  // edge than titleOnly.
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
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  HWND menu = WinLoadMenu(dialog, NULLHANDLE, 256);
  // The item is chosen once by message and once by mouse, and both must give the same command.
  // Close follows last, which fixes the order of the expected list.
  std::thread user([&] {
    auto& view = os2::pm::desktopView();
    view.deliver(menu, MM_SELECTITEM, MPFROM2SHORT(45067, FALSE), nullptr, std::chrono::seconds(5));
    clickAt(menu, 5, 5);  // the first item starts at the left
    view.deliver(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr, std::chrono::seconds(5));
  });
  joinPumping(user);
  std::vector<ULONG> expected = {45067 | (CMDSRC_MENU << 24), 45067 | (CMDSRC_MENU << 24), DID_CANCEL};
  // The commands may still be in the queue when the thread has ended. The result is not checked
  // here, because the comparison of the lists below shows what is absent or extra.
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
  // WinGetMsg returns FALSE on WM_QUIT but fills in qmsg first, so the message can be checked
  // after the loop. The count ends the loop if other messages keep coming.
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0) && dispatched < 100) {
    WinDispatchMsg(hab_, &qmsg);
    ++dispatched;
  }
  EXPECT_EQ(qmsg.msg, ULONG(WM_QUIT));
  WinDestroyWindow(frame);
}

// The frame as a person handles it: mouse and keys reach it as the drivers
// deliver them, from another thread, each waited for until handled.
class FrameHandlingTest : public FrameTest {
 protected:
  static constexpr auto kWait = std::chrono::seconds(5);

  // Button and motion messages at a point of the screen, as a driver gives
  // them: in the coordinates of the window that takes them (the one that
  // holds the mouse, or `hwnd`).
  static bool mouse(HWND hwnd, ULONG msg, POINTL screen) {
    // The capture is asked for anew with each message, so once a press on the title bar has
    // captured the mouse, the moves and the release go to the capturing window whatever hwnd says.
    HWND target = WinQueryCapture(HWND_DESKTOP) ? WinQueryCapture(HWND_DESKTOP) : hwnd;
    POINTL origin = os2::pm::screenOriginOf(target);
    // Turns the screen point into one relative to the target: with the window at 100, 50 the point
    // 140, 90 is sent as 40, 40.
    return os2::pm::desktopView().deliver(target, msg, MPFROM2SHORT(screen.x - origin.x, screen.y - origin.y),
                                          nullptr, kWait);
  }
  // The middle of the frame's title bar, and of its system-menu icon, on the screen.
  static POINTL titleBarMiddle(HWND frame) {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    POINTL origin = os2::pm::screenOriginOf(frame);
    // y counts upwards, so the title bar lies at the top end of the height, below a border of 3.
    // With the origin at 100, a height of 200 and a title bar of 20, the middle is 100 + 200 - 3 -
    // 10 = 287.
    return {origin.x + swp.cx / 2, origin.y + swp.cy - 3 - os2::pm::titleBarHeight() / 2};
  }
  static POINTL sysMenuIcon(HWND frame) {
    POINTL middle = titleBarMiddle(frame);
    // The icon is taken to be a square as high as the title bar, right after the left border, so
    // half that height leads to its middle.
    return {os2::pm::screenOriginOf(frame).x + 3 + os2::pm::titleBarHeight() / 2, middle.y};
  }
  static HWND popupOf(HWND owner) {
    // Finds the first visible menu that the frame owns. A hidden one does not count, so NULLHANDLE
    // means that no menu is up.
    for (auto& w : os2::pm::desktopView().windows())
      if (w.className == "menu" && w.owner == owner && w.visible) return w.hwnd;
    return NULLHANDLE;
  }
  static SWP where(HWND hwnd) {
    // Starts at zero, so a failed query gives an empty rectangle and no flags.
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
};

TEST_F(FrameHandlingTest, DraggingTheTitleBarMovesTheFrameByTheDistanceDragged) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  SWP before = where(dialog);
  // heldAfter starts as the dialog, so NULLHANDLE at the end can only come from the query after
  // the release.
  HWND heldDuringDrag = NULLHANDLE, heldAfter = dialog;
  std::thread user([&] {
    POINTL from = titleBarMiddle(dialog);
    mouse(dialog, WM_BUTTON1DOWN, from);
    // The points are offsets from the press and not from the last move. The frame must therefore
    // end 100 to the right and 50 down; adding up the two moves would give 140 and 80.
    mouse(dialog, WM_MOUSEMOVE, {from.x + 40, from.y - 30});
    mouse(dialog, WM_MOUSEMOVE, {from.x + 100, from.y - 50});
    heldDuringDrag = WinQueryCapture(HWND_DESKTOP);
    mouse(dialog, WM_BUTTON1UP, {from.x + 100, from.y - 50});
    heldAfter = WinQueryCapture(HWND_DESKTOP);
  });
  joinPumping(user);
  SWP after = where(dialog);
  EXPECT_EQ(after.x - before.x, 100);
  EXPECT_EQ(after.y - before.y, -50);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(heldDuringDrag, dialog);
  EXPECT_EQ(heldAfter, NULLHANDLE);
  WinDestroyWindow(dialog);
}

// A frame with a sizing border and the minimise and maximise buttons: a drag
// on the border's corner moves the edges it holds, the client filling what
// the frame leaves it; the maximise button fills the desktop.
TEST_F(FrameHandlingTest, TheSizingBorderSizesTheFrameAndTheMaximiseButtonMaximises) {
  os2::pm::CreateParams params;
  params.pszClass = WC_FRAME;
  params.text = "Sized";
  params.x = 100;
  params.y = 200;
  params.cx = 300;
  params.cy = 200;
  params.style = WS_VISIBLE;
  params.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
  HWND frame = os2::pm::createWindow(params);
  ASSERT_NE(frame, NULLHANDLE);
  HWND client = WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE, 4, 4, 292, 171, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  ASSERT_NE(client, NULLHANDLE);
  const LONG border = 4, bar = os2::pm::titleBarHeight();
  std::thread user([&] {
    POINTL corner{100 + 300 - 2, 200 + 2};  // on the border at the lower right
    mouse(frame, WM_BUTTON1DOWN, corner);
    mouse(frame, WM_MOUSEMOVE, {corner.x + 50, corner.y - 30});
    mouse(frame, WM_BUTTON1UP, {corner.x + 50, corner.y - 30});
  });
  joinPumping(user);
  SWP sized = where(frame), inside = where(client);
  EXPECT_EQ(sized.x, 100);
  EXPECT_EQ(sized.y, 170);
  EXPECT_EQ(sized.cx, 350);
  EXPECT_EQ(sized.cy, 230);
  EXPECT_EQ(inside.x, border);
  EXPECT_EQ(inside.y, border);
  EXPECT_EQ(inside.cx, 350 - 2 * border);
  EXPECT_EQ(inside.cy, 230 - 2 * border - bar);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

  std::thread clicker([&] {
    POINTL maximise{100 + 350 - border - bar / 2, 170 + 230 - border - bar / 2};
    mouse(frame, WM_BUTTON1DOWN, maximise);
    mouse(frame, WM_BUTTON1UP, maximise);
  });
  joinPumping(clicker);
  pumpUntil([&] { return (where(frame).fl & SWP_MAXIMIZE) != 0; }, std::chrono::seconds(2));
  const RECTL screen = os2::gpi::desktopScreen().bounds();
  EXPECT_TRUE(where(frame).fl & SWP_MAXIMIZE);
  EXPECT_EQ(where(client).cx, where(frame).cx - 2 * border);
  EXPECT_GE(where(frame).cx, screen.xRight);
  WinDestroyWindow(frame);
}

TEST_F(FrameHandlingTest, TheSystemMenuOffersWhatTheFlagsAllowAndItsChoiceReachesTheFrame) {
  commands.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  HWND entry = WinWindowFromID(dialog, IDC_ENTRY);
  std::vector<std::pair<ULONG, std::string>> items;
  HWND focusAfterEsc = NULLHANDLE;
  bool goneAfterEsc = false;
  std::thread user([&] {
    POINTL icon = sysMenuIcon(dialog);
    mouse(dialog, WM_BUTTON1DOWN, icon);
    mouse(dialog, WM_BUTTON1UP, icon);
    HWND menu = popupOf(dialog);
    for (auto& w : os2::pm::desktopView().windows())
      if (w.hwnd == menu)
        for (const auto& item : w.items) items.emplace_back(item.id, item.text);
    pressKey(dialog, "Esc");  // the keys go to the menu while it is up
    goneAfterEsc = popupOf(dialog) == NULLHANDLE;
    focusAfterEsc = WinQueryFocus(HWND_DESKTOP);
    pressKey(dialog, "Alt+Space");
    pressKey(dialog, "c");  // ~Close
  });
  joinPumping(user);
  pumpUntil([] { return !commands.empty(); }, std::chrono::seconds(2));
  const std::vector<std::pair<ULONG, std::string>> all = {
      {SC_RESTORE, "~Restore\tAlt+F5"},
      {SC_MOVE, "~Move\tAlt+F7"},
      {SC_SIZE, "~Size\tAlt+F8"},
      {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
      {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
      {SC_CLOSE, "~Close\tAlt+F4"},
      {SC_TASKMANAGER, "Window ~list\tCtrl+Esc"},
  };
  EXPECT_EQ(items, all);
  EXPECT_TRUE(goneAfterEsc);
  EXPECT_EQ(focusAfterEsc, entry);
  std::vector<std::string> lines = Recorder::instance().take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sysmenu \"Test Dialog\""), 2);
  EXPECT_EQ(commands, std::vector<ULONG>{DID_CANCEL});  // Close: WM_CLOSE, which a dialog takes as Cancel
  WinDestroyWindow(dialog);
}

TEST_F(FrameHandlingTest, ADoubleClickOnTheSystemMenuIconCloses) {
  commands.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  std::thread user([&] {
    // What a double click gives: down, up, double click, up.
    POINTL icon = sysMenuIcon(dialog);
    // The first press and release bring the menu up, so the double click comes while it is
    // showing. It still has to close the dialog and leave no menu behind.
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}) mouse(dialog, msg, icon);
  });
  joinPumping(user);
  pumpUntil([] { return !commands.empty(); }, std::chrono::seconds(2));
  EXPECT_EQ(commands, std::vector<ULONG>{DID_CANCEL});
  EXPECT_EQ(popupOf(dialog), NULLHANDLE);
  WinDestroyWindow(dialog);
}

TEST_F(FrameHandlingTest, SystemKeysCloseMinimiseAndMove) {
  struct Case {
    std::vector<std::string> keys;
    ULONG frameFlags;
    LONG dx, dy;  // where the frame ends up
    bool minimised;
    bool closed;
  };
  const Case cases[] = {
      {{"Alt+F4"}, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, false, true},
      {{"Alt+F9"}, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 0, 0, true, false},
      {{"Alt+F9"}, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, false, false},  // no minimise button, no minimising
      {{"Alt+F7", "Right", "Right", "Up", "Enter"}, FCF_TITLEBAR, 16, 8, false, false},
      {{"Alt+F7", "Left", "Down", "Esc"}, FCF_TITLEBAR, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    commands.clear();
    DLGDEF def = kAsk;
    def.flCreateFlags = c.frameFlags;
    HWND dialog = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    SWP before = where(dialog);
    std::thread user([&] {
      for (const std::string& key : c.keys) pressKey(dialog, key);
    });
    joinPumping(user);
    pumpUntil([&] { return !c.closed || !commands.empty(); }, std::chrono::seconds(2));
    SWP after = where(dialog);
    std::string keys = c.keys.front() + " ... " + c.keys.back();
    EXPECT_EQ(bool(after.fl & SWP_MINIMIZE), c.minimised) << keys;
    if (!c.minimised) {
      EXPECT_EQ(after.x - before.x, c.dx) << keys;
      EXPECT_EQ(after.y - before.y, c.dy) << keys;
    }
    EXPECT_EQ(commands == std::vector<ULONG>{DID_CANCEL}, c.closed) << keys;
    WinDestroyWindow(dialog);
  }
}

// A dialog inside another frame hands the system keys on to the frame on the desktop.
TEST_F(FrameHandlingTest, SystemKeysOfAnInnerDialogAreTheOuterFrames) {
  DLGDEF def = kAsk;
  def.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  HWND outer = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  // The outer frame is both parent and owner, so the inner dialog lies inside it and is destroyed
  // with it.
  HWND inner = WinLoadDlg(outer, outer, frameDlgProc, NULLHANDLE, IDD_CHILD, nullptr);
  ASSERT_NE(inner, NULLHANDLE);
  std::thread user([&] { pressKey(inner, "Alt+F9"); });
  joinPumping(user);
  pumpUntil([&] { return (where(outer).fl & SWP_MINIMIZE) != 0; }, std::chrono::seconds(2));
  EXPECT_TRUE(where(outer).fl & SWP_MINIMIZE);
  // Minimising hides the contents of the outer frame, and the inner dialog with them.
  EXPECT_FALSE(WinIsWindowVisible(inner));
  WinDestroyWindow(outer);
}

// The colour along the top row of a frame's title bar, once painting has
// settled: one colour from end to end, or 0xFFFFFFFF where it is not.
uint32_t titleBarColour(HWND frame) {
  SWP swp{};
  WinQueryWindowPos(frame, &swp);
  POINTL at = os2::pm::screenOriginOf(frame);
  LONG border = os2::pm::frameParts(WinQueryWindowULong(frame, QWL_STYLE), FCF_TITLEBAR, false).border;
  // The highest row inside the border. With the origin at 100, a height of 50 and a border of 3 it
  // is row 100 + 50 - 3 - 1 = 146.
  LONG y = at.y + swp.cy - border - 1;
  const auto& screen = os2::gpi::desktopScreen();
  uint32_t colour = screen.pixel(at.x + border, y);
  for (LONG x = at.x + border; x < at.x + swp.cx - border; ++x)
    if (screen.pixel(x, y) != colour) return 0xFFFFFFFF;
  return colour;
}

// Only the active window, and a frame inside it that holds the focus, show
// the active title bar; the others are drawn inactive until they are active.
TEST_F(FrameHandlingTest, OnlyTheActiveWindowShowsAnActiveTitleBar) {
  using os2::pm::colour::kInactiveTitle;
  using os2::pm::colour::kTitle;
  DLGDEF def = kAsk;
  // A title bar alone, without a system menu or buttons that could break the single colour
  // titleBarColour looks for.
  def.flCreateFlags = FCF_TITLEBAR;
  HWND first = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  // Moved aside so that the second frame does not lie exactly over the first, whose title bar is
  // read from the screen.
  def.x += 200;
  HWND second = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  ASSERT_TRUE(first && second);
  // The colours are read from the screen itself, so painting has to be finished before each look;
  // without this wait the old colour could still be there.
  auto settled = [this] { return pumpUntil([] { return os2::pm::paintIdle(); }, kWait); };
  ASSERT_TRUE(settled());
  // The frame built last is the active one, with no call to activate it.
  EXPECT_EQ(titleBarColour(second), kTitle);
  EXPECT_EQ(titleBarColour(first), kInactiveTitle);

  WinSetActiveWindow(HWND_DESKTOP, first);
  ASSERT_TRUE(settled());
  EXPECT_EQ(titleBarColour(first), kTitle);
  EXPECT_EQ(titleBarColour(second), kInactiveTitle);

  // A dialog inside the active frame, holding the focus, shows active with it.
  HWND inner = WinLoadDlg(first, first, frameDlgProc, NULLHANDLE, IDD_CHILD, nullptr);
  ASSERT_NE(inner, NULLHANDLE);
  WinSetWindowPos(inner, HWND_TOP, 0, 0, 0, 0, SWP_MOVE);  // clear of the outer title bar
  WinSetFocus(HWND_DESKTOP, inner);
  ASSERT_TRUE(settled());
  EXPECT_EQ(titleBarColour(inner), kTitle);
  EXPECT_EQ(titleBarColour(first), kTitle);
  // The focus back on the outer frame: the inner dialog shows inactive.
  WinSetFocus(HWND_DESKTOP, first);
  ASSERT_TRUE(settled());
  EXPECT_EQ(titleBarColour(inner), kInactiveTitle);
  EXPECT_EQ(titleBarColour(first), kTitle);

  // The active window gone, the one left takes over and shows it.
  WinDestroyWindow(first);
  ASSERT_TRUE(settled());
  EXPECT_EQ(titleBarColour(second), kTitle);
  WinDestroyWindow(second);
}

// A frame's own system menu leaves it the active window, drawn active; once
// the menu is gone the field that had the focus has it again, caret and all.
TEST_F(FrameHandlingTest, AFramesOwnSystemMenuKeepsItActiveAndGivesTheFocusBack) {
  using os2::pm::colour::kTitle;
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  HWND entry = WinWindowFromID(dialog, IDC_ENTRY);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  auto settled = [this] { return pumpUntil([] { return os2::pm::paintIdle(); }, kWait); };
  // The field's pixels: its text line with the caret.
  auto field = [&] {
    SWP swp = where(entry);
    POINTL at = os2::pm::screenOriginOf(entry);
    std::vector<uint32_t> pixels;
    for (LONG y = at.y; y < at.y + swp.cy; ++y) {
      for (LONG x = at.x; x < at.x + swp.cx; ++x) pixels.push_back(os2::gpi::desktopScreen().pixel(x, y));
    }
    return pixels;
  };
  ASSERT_TRUE(settled());
  const std::vector<uint32_t> before = field();
  std::thread open([&] { pressKey(dialog, "Alt+Space"); });
  joinPumping(open);
  ASSERT_TRUE(pumpUntil([&] { return popupOf(dialog) != NULLHANDLE && os2::pm::paintIdle(); }, kWait));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
  EXPECT_EQ(titleBarColour(dialog), kTitle);
  EXPECT_NE(field(), before);  // no caret while the menu has the keys
  std::thread close([&] { pressKey(dialog, "Esc"); });
  joinPumping(close);
  ASSERT_TRUE(settled());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  EXPECT_EQ(field(), before);
  WinDestroyWindow(dialog);
}

// A modal dialog ended by Alt+F4 (WM_CLOSE: dismissed with DID_CANCEL) gives
// the focus back to the field of the dialog beside it that had it.
TEST_F(FrameHandlingTest, AModalDialogGivesTheFocusBackWhenItEnds) {
  using os2::pm::colour::kTitle;
  DLGDEF def = kAsk;
  def.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU;
  def.cx = 400;
  def.cy = 200;
  HWND outer = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  def.x = 60;
  def.cx = kAsk.cx;
  def.cy = kAsk.cy;
  def.flCreateFlags = FCF_TITLEBAR;
  HWND inner = os2::pm::buildDialog(outer, outer, frameDlgProc, NULLHANDLE, def, nullptr);
  ASSERT_TRUE(outer && inner);
  HWND entry = WinWindowFromID(inner, IDC_ENTRY);
  WinSetFocus(HWND_DESKTOP, entry);
  std::thread user([&] {
    HWND modal = waitForWindow("Child Dialog");
    if (modal) pressKey(modal, "Alt+F4");
  });
  ULONG result = WinDlgBox(outer, outer, frameDlgProc, NULLHANDLE, IDD_CHILD, nullptr);
  user.join();
  EXPECT_EQ(result, ULONG(DID_CANCEL));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); }, kWait));
  EXPECT_EQ(titleBarColour(inner), kTitle);
  WinDestroyWindow(outer);
}

TEST_F(FrameHandlingTest, AMinimisedFrameIsAnIconWithItsTitleAndADoubleClickRestoresIt) {
  DLGDEF def = kAsk;
  def.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  HWND first = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  HWND second = os2::pm::buildDialog(HWND_DESKTOP, HWND_DESKTOP, frameDlgProc, NULLHANDLE, def, nullptr);
  SWP normal = where(first);
  WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  WinSetWindowPos(second, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  SWP icon = where(first), next = where(second);
  EXPECT_EQ(icon.cx, os2::pm::kMinimizedWidth);
  EXPECT_EQ(icon.cy, os2::pm::kMinimizedHeight);
  EXPECT_EQ(icon.y, os2::pm::kMinimizedGap);  // along the bottom of the desktop, side by side
  EXPECT_EQ(next.x, icon.x + icon.cx + os2::pm::kMinimizedGap);
  EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(first, DID_OK)));  // only the icon shows
  os2::pm::paintDirty(os2::pm::currentTid());
  const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  LONG iconPixels = 0, titlePixels = 0;
  for (LONG y = icon.y; y < icon.y + icon.cy; ++y) {
    for (LONG x = icon.x; x < icon.x + icon.cx; ++x) {
      uint32_t rgb = screen.pixel(x, y);
      if (rgb != os2::pm::colour::kDesktop)
        ++(y >= icon.y + icon.cy - 2 - os2::pm::kMinimizedIconSize ? iconPixels : titlePixels);
    }
  }
  EXPECT_EQ(iconPixels, 0) << "no icon was set: the icon's place stays empty";
  EXPECT_GT(titlePixels, 50) << "the title shows under the icon";
  std::thread user([&] {
    POINTL at = {icon.x + icon.cx / 2, icon.y + icon.cy / 2};
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}) mouse(first, msg, at);
  });
  joinPumping(user);
  pumpUntil([&] { return !(where(first).fl & SWP_MINIMIZE); }, std::chrono::seconds(2));
  SWP restored = where(first);
  EXPECT_FALSE(restored.fl & SWP_MINIMIZE);
  EXPECT_EQ(restored.x, normal.x);
  EXPECT_EQ(restored.cy, normal.cy);
  EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(first, DID_OK)));
  WinDestroyWindow(first);
  WinDestroyWindow(second);
}

}  // namespace
