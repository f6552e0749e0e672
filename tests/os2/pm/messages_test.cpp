// Messages: what a dialog procedure hears, in order and how; sending across
// threads; WM_QUIT.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "os2/pm/dispatch.h"
#include "os2/pm/send_ahead.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

struct Message {
  ULONG msg;
  bool posted;
  MPARAM mp1;
  MPARAM mp2;
};

constexpr uintptr_t kAny = 0xdeadbeef;
std::vector<Message> heard;
HWND entryField = NULLHANDLE;

MRESULT recordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) entryField = WinWindowFromID(hwnd, IDC_ENTRY);
  // Painting comes whenever the thread is idle; the order of the rest is fixed.
  if (msg != WM_PAINT && msg != WM_DRAWITEM)
    heard.push_back({msg, os2::pm::takePosted(hwnd, msg, mp1, mp2), mp1, mp2});
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void expectSequence(const std::vector<Message>& expected) {
  std::string seen;
  for (const Message& m : heard) seen += " " + std::to_string(m.msg) + (m.posted ? "p" : "s");
  ASSERT_EQ(heard.size(), expected.size()) << seen;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Message& e = expected[i];
    EXPECT_EQ(heard[i].msg, e.msg) << "message " << i;
    EXPECT_EQ(heard[i].posted, e.posted) << "message " << i << " 0x" << std::hex << e.msg;
    if (uintptr_t(e.mp1) != kAny) {
      EXPECT_EQ(heard[i].mp1, e.mp1) << "message " << i;
    }
    if (uintptr_t(e.mp2) != kAny) {
      EXPECT_EQ(heard[i].mp2, e.mp2) << "message " << i;
    }
  }
}

class MessagesTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
    heard.clear();
  }
};

TEST_F(MessagesTest, ADialogHearsInitThenKeysThenItsCommandThenDestroy) {
  int params = 0;
  std::thread user([] { pressKey(waitForWindow("Test Dialog"), "Enter"); });
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, NULLHANDLE, IDD_ASK, &params);
  user.join();
  EXPECT_EQ(result, ULONG(DID_OK));
  os2::drivers::KeyStroke enter;
  os2::drivers::keyNamed("Enter", &enter);
  ASSERT_NE(entryField, NULLHANDLE);  // the first tab stop is offered the focus
  expectSequence({
      {WM_INITDLG, false, MPFROMHWND(entryField), &params},
      {WM_SHOW, false, MPFROMSHORT(TRUE), nullptr},
      {WM_CHAR, false, enter.mp1(), enter.mp2()},  // from the entry field, which does not use Enter
      {WM_COMMAND, true, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)},
      {WM_DESTROY, false, nullptr, nullptr},
  });
}

TEST_F(MessagesTest, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recordingDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  heard.clear();
  for (ULONG i = 1; i <= 3; ++i) ASSERT_TRUE(WinPostMsg(dialog, WM_USER + i, MPFROMLONG(i), nullptr));
  ASSERT_TRUE(WinPostMsg(dialog, WM_QUIT, nullptr, nullptr));
  ASSERT_TRUE(WinPostMsg(dialog, WM_USER + 9, nullptr, nullptr));
  QMSG qmsg;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  expectSequence({{WM_USER + 1, true, MPFROMLONG(1), nullptr},
                  {WM_USER + 2, true, MPFROMLONG(2), nullptr},
                  {WM_USER + 3, true, MPFROMLONG(3), nullptr}});
  WinDestroyWindow(dialog);
}

std::atomic<ULONG> handlerTid{0};

MRESULT echoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) {
    handlerTid = WinQueryWindowULong(hwnd, QWL_USER);
    PID pid;
    TID tid;
    WinQueryWindowProcess(hwnd, &pid, &tid);
    // Asks the sender back while the sender waits: it must not deadlock.
    HWND back = HWNDFROMMP(mp2);
    MRESULT answer = back ? WinSendMsg(back, WM_USER + 1, nullptr, nullptr) : nullptr;
    return MRFROMLONG(LONGFROMMP(mp1) * 2 + LONGFROMMR(answer));
  }
  if (msg == WM_USER + 1) return MRFROMLONG(1000);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// An Echo window on a thread of its own, until the object ends.
class EchoThread {
 public:
  EchoThread() {
    other_ = std::thread([this] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      window_ =
          WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
      QMSG qmsg;
      while (!stop_ && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    while (!window_) std::this_thread::yield();
  }
  ~EchoThread() { end(); }
  HWND window() const { return window_; }
  void end() {
    if (!other_.joinable()) return;
    stop_ = true;
    WinPostMsg(window_, WM_NULL, nullptr, nullptr);
    other_.join();
  }

 private:
  std::atomic<HWND> window_{NULLHANDLE};
  std::atomic<bool> stop_{false};
  std::thread other_;
};

TEST_F(MessagesTest, SendingToAnotherThreadRunsThereAndWaitsForTheAnswer) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Echo", echoProc, 0, 4));
  HWND mine =
      WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  EchoThread echo;
  HWND theirs = echo.window();
  TID theirTid = 0;
  WinQueryWindowProcess(theirs, nullptr, &theirTid);
  MRESULT answer = WinSendMsg(theirs, WM_USER, MPFROMLONG(21), MPFROMHWND(mine));
  EXPECT_EQ(LONGFROMMR(answer), 1042u);  // 21 * 2, plus what our window answered meanwhile
  TID myTid;
  WinQueryWindowProcess(mine, nullptr, &myTid);
  EXPECT_NE(theirTid, myTid);
  echo.end();
  // The other thread's queue is gone with its windows.
  EXPECT_FALSE(WinIsWindow(hab_, theirs));
  EXPECT_EQ(WinSendMsg(theirs, WM_USER, nullptr, nullptr), nullptr);
  WinDestroyWindow(mine);
}

// Sent ahead, a message is handled on its window's thread while the sender
// goes on (what that thread sends back meanwhile waits for the sender to
// take the answer), on the sender's own thread at once, and to a window
// that is gone not at all.
TEST_F(MessagesTest, SentAheadTheAnswerIsTakenLater) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Echo", echoProc, 0, 4));
  HWND mine =
      WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  EchoThread echo;
  {
    os2::pm::SendAhead ahead(echo.window(), WM_USER, MPFROMLONG(21), MPFROMHWND(mine));
    EXPECT_EQ(LONGFROMMR(ahead.answer()), 1042u);
    EXPECT_EQ(LONGFROMMR(ahead.answer()), 1042u) << "taken once, given again";
  }
  {
    os2::pm::SendAhead ahead(echo.window(), WM_USER, MPFROMLONG(5), MPVOID);
    // Not asked for: the object's end takes it, so the window's thread never holds a message gone.
  }
  os2::pm::SendAhead here(mine, WM_USER + 1, nullptr, nullptr);
  EXPECT_EQ(LONGFROMMR(here.answer()), 1000u);
  const HWND theirs = echo.window();
  echo.end();
  os2::pm::SendAhead gone(theirs, WM_USER, MPFROMLONG(21), MPVOID);
  EXPECT_EQ(gone.answer(), nullptr);
  WinDestroyWindow(mine);
}

// The thread each message was heard on.
std::map<ULONG, ULONG> heardOnTid;
std::mutex heardLock;

MRESULT toldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE || msg == WM_SETWINDOWPARAMS) {
    std::lock_guard guard(heardLock);
    heardOnTid[msg] = os2::pm::currentTid();
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(MessagesTest, ChangesFromAnotherThreadAreHeardOnTheWindowsOwnThread) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Told", toldProc, 0, 0));
  HWND window =
      WinCreateWindow(HWND_OBJECT, "Told", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  std::thread other([&] {
    WinSetWindowPos(window, NULLHANDLE, 0, 0, 20, 30, SWP_SIZE);
    WinSetWindowText(window, "new");
  });
  joinPumping(other);
  std::lock_guard guard(heardLock);
  EXPECT_EQ(heardOnTid[WM_SIZE], os2::pm::currentTid());
  EXPECT_EQ(heardOnTid[WM_SETWINDOWPARAMS], os2::pm::currentTid());
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(window, &swp));
  EXPECT_EQ(swp.cx, 20);
  WinDestroyWindow(window);
}

}  // namespace
