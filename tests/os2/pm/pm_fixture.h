// A thread of the window manager for a test: an anchor block and a queue,
// with a driver that records what a person would see.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os2/drivers/driver.h"
#include "os2/drivers/transcript.h"
#include "os2/os2.h"
#include "os2/pm/display.h"
#include "os2/pm/queue.h"

namespace pmtest {

// Events the window manager reported, as transcript lines.
class Recorder : public os2::drivers::Driver {
 public:
  static Recorder& instance();  // installed at the first use
  void attach(os2::drivers::Desktop&) override {}
  void present(const os2::gpi::Screen&, const RECTL& dirty) override;
  void notify(const os2::drivers::Event& event) override;
  std::vector<std::string> take();
  std::vector<RECTL> takePresented();

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<RECTL> presented_;
};

class PmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs fn on a thread of its own and joins it; the thread may make its own queue.
  static void onOtherThread(const std::function<void()>& fn);
  // Handles messages on this thread until done() or the time runs out; false then.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Joins the thread while handling this thread's messages, so that input it
  // gives to our windows gets handled.
  void joinPumping(std::thread& thread);
  // The low word of WinGetLastError: the PMERR_ code.
  USHORT lastError() { return ERRORIDERROR(WinGetLastError(hab_)); }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
};

inline Recorder& Recorder::instance() {
  static Recorder* recorder = [] {
    auto* r = new Recorder;
    os2::pm::installDisplay(std::unique_ptr<os2::drivers::Driver>(r));
    return r;
  }();
  return *recorder;
}

inline void Recorder::notify(const os2::drivers::Event& event) {
  std::lock_guard guard(lock_);
  lines_.push_back(os2::drivers::transcriptLine(event));
}

inline void Recorder::present(const os2::gpi::Screen&, const RECTL& dirty) {
  std::lock_guard guard(lock_);
  presented_.push_back(dirty);
}

inline std::vector<RECTL> Recorder::takePresented() {
  std::lock_guard guard(lock_);
  std::vector<RECTL> areas;
  areas.swap(presented_);
  return areas;
}

inline std::vector<std::string> Recorder::take() {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  lines.swap(lines_);
  return lines;
}

inline void PmTest::SetUp() {
  Recorder::instance();
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, NULLHANDLE);
  Recorder::instance().take();
}

inline void PmTest::TearDown() {
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
}

inline void PmTest::joinPumping(std::thread& thread) {
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    thread.join();
    done = true;
  });
  pumpUntil([&] { return done.load(); }, std::chrono::seconds(20));
  waiter.join();
}

inline void PmTest::onOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

inline bool PmTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A ticker wakes the loop now and then so that the limit is checked; the
  // loop is idle in between, so windows get painted as usual.
  std::atomic<bool> stop{false};
  auto queue = os2::pm::currentQueueShared();
  std::thread ticker([&] {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      queue->wake();
    }
  });
  QMSG qmsg;
  bool ok = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ok = false;
      break;
    }
    if (!WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
      ok = done();
      break;
    }
    WinDispatchMsg(hab_, &qmsg);
  }
  stop = true;
  ticker.join();
  return ok;
}

}  // namespace pmtest
