// The window helpers: placing, window state, message boxes and icons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os2/dos.h"
#include "os2/drivers/transcript.h"
#include "os2/pm/test_program.h"
#include "pmlib/misc_fixture.h"
#include "pmlib/source/misc.h"

namespace {

using namespace pmlibtest;

TEST_F(MiscTest, PlacingMovesWithoutResizing) {
  HWND ref = control(kRecorder, 10, 0, 10, 20, 50, 60);
  struct Case {
    const char* what;
    LONG cx, cy;
    BOOL (*place)(HWND hwnd, HWND ref, HWND dialog);
    LONG x, y;
  };
  // The column before the expected position is the call under test. Lambdas without captures
  // convert to the plain function pointer, so helpers with different argument orders fit one
  // table.
  const Case cases[] = {
      {"centred, odd width", 101, 51, [](HWND w, HWND, HWND) { return CenterWindow(w, 0, 0); }, 99, 74},
      {"centred with offsets", 100, 50, [](HWND w, HWND, HWND) { return CenterWindow(w, -5, 7); }, 95, 82},
      // (300 - 301) / 2 is 0 toward zero, not -1.
      {"larger than parent", 301, 201, [](HWND w, HWND, HWND) { return CenterWindow(w, 0, 0); }, 0, 0},
      {"centred by reference", 31, 20, [](HWND w, HWND r, HWND) { return CenterWinInWindow(r, w, 1, 2); }, 10,
       22},
      {"below the top", 30, 51, [](HWND w, HWND, HWND d) { return SetWindowPosition(w, d, 10, 10); }, 10,
       139},
      {"at reference's corner", 30, 40, [](HWND w, HWND r, HWND) { return SetWinPos(r, w, 5, -3); }, 15, 37},
  };
  for (const Case& c : cases) {
    HWND hwnd = control(kRecorder, 20, 0, 1, 1, c.cx, c.cy);
    EXPECT_TRUE(c.place(hwnd, ref, dialog)) << c.what;
    SWP swp = where(hwnd);
    EXPECT_EQ(swp.x, c.x) << c.what;
    EXPECT_EQ(swp.y, c.y) << c.what;
    EXPECT_EQ(swp.cx, c.cx) << c.what;
    EXPECT_EQ(swp.cy, c.cy) << c.what;
    // Each round reuses id 20, so the window is removed before the next one is made.
    WinDestroyWindow(hwnd);
  }
  // A null window is reported as failure.
  EXPECT_FALSE(CenterWindow(NULLHANDLE, 0, 0));
}

TEST_F(MiscTest, WindowStateGivesRestoreRectangle) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Frame", WS_VISIBLE, -20, 30, 200, 100, NULLHANDLE,
                               HWND_TOP, 90, nullptr, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  SWP swp{};
  QueryWindowState(frame, &swp);
  EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{-20, 30, 200, 100}));

  // Without the move and size flags the four zeros are ignored; only the state changes.
  ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE));
  SWP now = where(frame);
  // Fatal, because if the frame kept its height the checks below could not tell the restore
  // rectangle from the current one.
  ASSERT_NE(now.cy, 100);  // minimized to its title bar
  // While minimized, the flags tell the present state but the rectangle is the one the frame
  // returns to. A position of -20 held in 16 bits is 0xFFEC, so it needs sign extension to avoid
  // becoming 65516.
  QueryWindowState(frame, &swp);
  EXPECT_NE(swp.fl & SWP_MINIMIZE, 0u);
  EXPECT_EQ(swp.hwnd, frame);
  // A position left of the screen stays negative.
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{-20, 30, 200, 100}));
  // The frame is a child of the desktop, not of the dialog, so TearDown would not remove it.
  WinDestroyWindow(frame);
}

TEST_F(MiscTest, KillMessageBoxPressesOkOfActiveBox) {
  HWND owner = recorder(30);
  HWND box = recorder(31);
  KillMessageBox(owner, owner);  // the chain answers with the window itself: nothing is pressed
  // From here on the recorders name the box as the active window, so the second call has something
  // to press.
  focusChainAnswer = box;
  KillMessageBox(owner, owner);
  const std::vector<Received> expected = {
      {30, WM_QUERYFOCUSCHAIN, QFC_SELECTACTIVE, owner},
      {30, WM_QUERYFOCUSCHAIN, QFC_SELECTACTIVE, owner},
      {31, WM_COMMAND, DID_OK, CMDSRC_PUSHBUTTON},
  };
  EXPECT_EQ(received, expected);
}

TEST_F(MiscTest, SetWindowIconSendsNothingForMissingPointer) {
  HWND frame = recorder(40);
  EXPECT_EQ(SetWindowIcon(frame, NULLHANDLE, 0), 0u);
  // The error comes back before any message goes out; the frame keeps the icon it has.
  EXPECT_EQ(SetWindowIcon(frame, NULLHANDLE, 0x7777), ULONG(ERROR_INVALID_PARAMETER));
  const std::vector<Received> expected = {{40, WM_SETICON, 0, 0}, {40, WM_UPDATEFRAME, 0, 0}};
  EXPECT_EQ(received, expected);
}

// Each box is answered from another thread, as a person would, and the
// transcript shows what the person saw and heard.
TEST_F(MiscTest, MessageBoxesShowFormattedText) {
  using os2::drivers::quoted;
  // Longer than the 255 characters that reach the box, so the case below shows the text being cut
  // instead of overrunning.
  const std::string longText(300, 'a');
  struct Case {
    const char* title;
    // A std::function, since one of the cases captures longText and a plain function pointer could
    // not hold it.
    std::function<ULONG()> show;
    // Serves both as the button to click and as the result the call has to return.
    ULONG press;
    std::vector<std::string> seen;
  };
  // The numbers ending the msgbox lines are the box's style. QueryUser hands on the caller's
  // style: MB_YESNO and MB_ICONQUESTION together make 0x0014. Lines are compared in order, so an
  // alarm sounded before the box differs from one sounded after it.
  const Case cases[] = {
      {"Error",
       [] { return ShowErrorMsg("Error %u creating directory '%s'", 5u, "C:\\X"); },
       MBID_OK,
       // its own alarm, then the one the box sounds for its icon
       {"alarm error", "msgbox \"Error\" " + quoted("Error 5 creating directory 'C:\\X'") + " 0x0040",
        "alarm error", "reply \"Error\" ok"}},
      {"Information...",
       [] { return ShowMsg("%d files", 3); },
       MBID_OK,
       {"msgbox \"Information...\" \"3 files\" 0x4000", "reply \"Information...\" ok"}},
      {"Verify",
       [] { return QueryUser(MB_YESNO | MB_ICONQUESTION, "Go on?"); },
       MBID_NO,
       {"msgbox \"Verify\" \"Go on?\" 0x0014", "alarm note", "reply \"Verify\" no"}},
      {"Information...",
       [&] { return ShowMsg("%s", longText.c_str()); },
       MBID_OK,
       {"msgbox \"Information...\" \"" + std::string(255, 'a') + "\" 0x4000", "reply \"Information...\" ok"}},
      {"Information...",
       [] {
         // The low half is x and the high half is y. This helper's result is not used, so the
         // lambda supplies the value the common check expects.
         ShowMousePos(MAKEULONG(100, 200));
         return ULONG(MBID_OK);
       },
       MBID_OK,
       {"msgbox \"Information...\" \"Mouse Pos (x/y): 100/200\" 0x4000", "reply \"Information...\" ok"}},
      {"Information...",
       [] {
         // The halves are shown unsigned: 0xFFFF appears as 65535, not as -1.
         ShowMousePos(MAKEULONG(0xFFFF, 1));
         return ULONG(MBID_OK);
       },
       MBID_OK,
       {"msgbox \"Information...\" \"Mouse Pos (x/y): 65535/1\" 0x4000", "reply \"Information...\" ok"}},
  };
  for (const Case& c : cases) {
    // Drops what was recorded earlier, so that each case is compared with its own lines only.
    pmtest::Recorder::instance().take();
    // Must be running before the box is shown, because the call that shows it does not return
    // until someone answers. The thread waits for the title to appear and then clicks just inside
    // the button's lower left corner.
    std::thread user([&] {
      HWND box = pmtest::waitForWindow(c.title);
      pmtest::clickAt(WinWindowFromID(box, c.press), 2, 2);
    });
    // The first transcript line labels a failure, as several cases share one title.
    EXPECT_EQ(c.show(), c.press) << c.seen[0];
    // The thread uses this round's case by reference and has to end before the next round, whose
    // box may have the same title. Destroying a thread that was not joined would also end the
    // program.
    user.join();
    EXPECT_EQ(pmtest::Recorder::instance().take(), c.seen);
  }
}

}  // namespace
