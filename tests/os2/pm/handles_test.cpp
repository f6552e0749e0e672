// Handles: a stale or foreign handle fails with the error, never a crash.
#include <functional>

#include "pm_fixture.h"

namespace {

using pmtest::PmTest;

// Passes destroyed, made-up and foreign handles to the window calls and checks both the failing
// result and the error left behind. The windows come from makeWindow and are destroyed by the
// tests themselves. Several tests destroy a window and make another in the same slot, so that an
// old handle is tried while the slot is in use again. The last two use a second thread to show
// that creating a window needs a queue there and destroying one is up to the thread that made it.
class HandlesTest : public PmTest {};

HWND makeWindow() {
  return WinCreateWindow(HWND_DESKTOP, WC_STATIC, "x", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 7, nullptr,
                         nullptr);
}

TEST_F(HandlesTest, CallsOnBadHandlesFailWithInvalidHwnd) {
  // The old handle points at a slot that is soon taken again. A check of the slot alone would let
  // the calls through to the new window, so the handle as a whole has to be compared.
  HWND stale = makeWindow();
  ASSERT_TRUE(WinDestroyWindow(stale));
  HWND reused = makeWindow();  // takes the same slot
  ASSERT_NE(reused, stale);
  const HWND bad[] = {stale, 0xDEADBEEF, 0x0000FFFF, HWND_DESKTOP + 0x10000};
  struct Call {
    const char* name;
    // True when the call reports failure in its own way, which is FALSE, 0 or NULLHANDLE depending
    // on the call.
    std::function<bool(HWND)> fails;
  };
  SWP swp;
  RECTL rcl{};
  // WinQueryWindowText must return 0 and also leave the buffer alone, which the first letter still
  // being "s" shows.
  char text[9] = "sentinel";
  const Call calls[] = {
      {"WinDestroyWindow", [](HWND h) { return !WinDestroyWindow(h); }},
      {"WinShowWindow", [](HWND h) { return !WinShowWindow(h, TRUE); }},
      {"WinEnableWindow", [](HWND h) { return !WinEnableWindow(h, TRUE); }},
      {"WinSetWindowText", [](HWND h) { return !WinSetWindowText(h, "x"); }},
      {"WinQueryWindowText", [&](HWND h) { return WinQueryWindowText(h, 8, text) == 0 && text[0] == 's'; }},
      {"WinSetWindowPos", [](HWND h) { return !WinSetWindowPos(h, HWND_TOP, 1, 1, 1, 1, SWP_MOVE); }},
      {"WinQueryWindowPos", [&](HWND h) { return !WinQueryWindowPos(h, &swp); }},
      {"WinCalcFrameRect", [&](HWND h) { return !WinCalcFrameRect(h, &rcl, FALSE); }},
      {"WinQueryWindow", [](HWND h) { return WinQueryWindow(h, QW_PARENT) == NULLHANDLE; }},
      {"WinWindowFromID", [](HWND h) { return WinWindowFromID(h, 7) == NULLHANDLE; }},
      {"WinPostMsg", [](HWND h) { return !WinPostMsg(h, WM_USER, nullptr, nullptr); }},
      {"WinSendMsg", [](HWND h) { return WinSendMsg(h, WM_USER, nullptr, nullptr) == nullptr; }},
      {"WinDismissDlg", [](HWND h) { return !WinDismissDlg(h, 1); }},
      {"WinSetFocus", [](HWND h) { return !WinSetFocus(HWND_DESKTOP, h); }},
      {"WinSetCapture", [](HWND h) { return !WinSetCapture(HWND_DESKTOP, h); }},
      {"WinQueryWindowUShort", [](HWND h) { return WinQueryWindowUShort(h, QWS_ID) == 0; }},
      {"WinQueryWindowProcess", [](HWND h) { return !WinQueryWindowProcess(h, nullptr, nullptr); }},
  };
  for (HWND h : bad) {
    for (const Call& call : calls) {
      EXPECT_TRUE(call.fails(h)) << call.name << " on " << std::hex << h;
      // Read right after the call, before another one can change the error. Four handles and 17
      // calls make 68 combinations.
      EXPECT_EQ(lastError(), PMERR_INVALID_HWND) << call.name << " on " << std::hex << h;
    }
  }
  EXPECT_EQ(WinQueryWindowUShort(reused, QWS_ID), 7);  // the live window is untouched
  WinDestroyWindow(reused);
}

// A window posted to is found again quickly; once destroyed it takes no post,
// however often it was posted to before.
TEST_F(HandlesTest, AWindowPostedToAndDestroyedTakesNoMorePosts) {
  HWND window = makeWindow();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WinPostMsg(window, WM_USER, nullptr, nullptr));
  ASSERT_TRUE(WinDestroyWindow(window));
  EXPECT_FALSE(WinPostMsg(window, WM_USER, nullptr, nullptr));
  EXPECT_EQ(lastError(), PMERR_INVALID_HWND);
  HWND next = makeWindow();  // in the same slot, under another handle
  EXPECT_TRUE(WinPostMsg(next, WM_USER, nullptr, nullptr));
  // The post to the new window in between must not make the old handle good again, though both
  // stand for the same slot.
  EXPECT_FALSE(WinPostMsg(window, WM_USER, nullptr, nullptr));
  WinDestroyWindow(next);
}

TEST_F(HandlesTest, QueuesAndAnchorsAreCheckedToo) {
  // The thread already has the fixture's queue, and a thread can have one at most.
  EXPECT_EQ(WinCreateMsgQueue(hab_, 0), NULLHANDLE);
  EXPECT_EQ(lastError(), PMERR_MSG_QUEUE_ALREADY_EXISTS);
  EXPECT_FALSE(WinDestroyMsgQueue(hmq_ + 1));
  EXPECT_EQ(lastError(), PMERR_INVALID_HMQ);
  EXPECT_FALSE(WinTerminate(hab_ + 1));
  EXPECT_EQ(WinCreateMsgQueue(hab_ + 1, 0), NULLHANDLE);
  EXPECT_FALSE(WinReleasePS(0x12345678));
  EXPECT_EQ(lastError(), PMERR_INVALID_HPS);
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 0x12345678));
  EXPECT_EQ(lastError(), PMERR_INVALID_HPTR);
}

TEST_F(HandlesTest, WindowsNeedAQueueOnTheirThread) {
  HWND made = NULLHANDLE;
  // Read on the other thread and before WinTerminate, as the error belongs to that thread's
  // anchor. It also shows that the call was made, since a NULLHANDLE alone is what made starts
  // with.
  ERRORID error = 0;
  onOtherThread([&] {
    HAB hab = WinInitialize(0);
    made = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr,
                           nullptr);
    error = WinGetLastError(hab);
    WinTerminate(hab);
  });
  EXPECT_EQ(made, NULLHANDLE);
  // ERRORIDERROR takes the error code out of the value, which carries a severity as well.
  EXPECT_EQ(ERRORIDERROR(error), PMERR_NO_MSG_QUEUE);
}

TEST_F(HandlesTest, AnotherThreadCannotDestroyOurWindow) {
  HWND mine = makeWindow();
  // Starts as TRUE, so the FALSE expected below must come from the call.
  BOOL destroyed = TRUE;
  onOtherThread([&] { destroyed = WinDestroyWindow(mine); });
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(WinIsWindow(hab_, mine));
  WinDestroyWindow(mine);
}

}  // namespace
