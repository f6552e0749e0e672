// Killed threads and sent messages: a thread killed while it handles a
// message another thread sent it answers its sender, later senders are not
// left waiting for a thread that is gone, and a sender killed while it waits
// ends and takes its message back.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "pm_fixture.h"

namespace {

using namespace pmtest;
using namespace std::chrono_literals;

std::atomic<bool> handling{false};

MRESULT sleeperProc(HWND, ULONG msg, MPARAM, MPARAM) {
  if (msg == WM_USER) {
    handling = true;
    DosSleep(60000);  // ends at the kill
  }
  return nullptr;
}

// Makes an object window and handles its messages until killed.
void serve(PVOID raw) {
  auto* window = static_cast<std::atomic<HWND>*>(raw);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Sleeper", sleeperProc, 0, 0);
  *window =
      WinCreateWindow(HWND_OBJECT, "Sleeper", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
}

// Starts WinSendMsg on a thread of its own; the future is ready once it returned.
std::future<void> sendFromAnotherThread(HWND hwnd, ULONG msg) {
  auto returned = std::make_shared<std::promise<void>>();
  std::future<void> future = returned->get_future();
  // Detached, so that a sender that never returns fails the test instead of hanging it.
  std::thread([returned, hwnd, msg] {
    WinSendMsg(hwnd, msg, nullptr, nullptr);
    returned->set_value();
  }).detach();
  return future;
}

// DosWaitThread on a thread of its own; the future is ready once the thread ended.
std::future<void> waitForEnd(TID tid) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> future = ended->get_future();
  std::thread([ended, tid] {
    TID waited = tid;
    DosWaitThread(&waited, DCWW_WAIT);
    ended->set_value();
  }).detach();
  return future;
}

bool waitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class KilledThreadTest : public PmTest {};

TEST_F(KilledThreadTest, SendersToAKilledThreadGetAnAnswer) {
  std::atomic<HWND> window{NULLHANDLE};
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, serve, &window, CREATE_READY, 0), NO_ERROR);
  ASSERT_TRUE(waitUntil([&] { return window.load() != NULLHANDLE; }));

  std::future<void> during = sendFromAnotherThread(window, WM_USER);
  ASSERT_TRUE(waitUntil([] { return handling.load(); }));
  ASSERT_EQ(DosKillThread(tid), NO_ERROR);
  EXPECT_EQ(during.wait_for(10s), std::future_status::ready)
      << "the sender still waits for the killed thread";

  std::future<void> after = sendFromAnotherThread(window, WM_NULL);
  EXPECT_EQ(after.wait_for(10s), std::future_status::ready) << "a send to the ended thread's window hangs";
  EXPECT_FALSE(WinPostMsg(window, WM_NULL, nullptr, nullptr));
  EXPECT_EQ(waitForEnd(tid).wait_for(10s), std::future_status::ready);
}

std::atomic<HWND> sendTo{NULLHANDLE};
std::atomic<bool> sending{false};
std::atomic<int> heardSent{0};

void sendAndWait(PVOID) {
  sending = true;
  WinSendMsg(sendTo, WM_USER, nullptr, nullptr);  // nobody handles it: ends at the kill
}

MRESULT countingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) ++heardSent;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(KilledThreadTest, ASenderKilledWhileItWaitsEndsAndTakesItsMessageBack) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Counting", countingProc, 0, 0));
  sendTo =
      WinCreateWindow(HWND_OBJECT, "Counting", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, sendAndWait, nullptr, CREATE_READY, 0), NO_ERROR);
  ASSERT_TRUE(waitUntil([] { return sending.load(); }));
  std::this_thread::sleep_for(20ms);  // into the wait, most likely; a kill before it ends the thread too
  ASSERT_EQ(DosKillThread(tid), NO_ERROR);
  EXPECT_EQ(waitForEnd(tid).wait_for(10s), std::future_status::ready) << "the killed sender still waits";
  // Its message is gone with it: handling what is queued here must not reach it.
  WinPostMsg(sendTo, WM_NULL, nullptr, nullptr);
  QMSG qmsg;
  WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0);
  WinDispatchMsg(hab_, &qmsg);
  EXPECT_EQ(heardSent.load(), 0);
  WinDestroyWindow(sendTo);
}

}  // namespace
