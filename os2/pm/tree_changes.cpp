#include "os2/pm/tree_changes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace os2::pm::tree_changes {
namespace {

std::atomic<unsigned long> changes{0};
std::atomic<int> sleepers{0};  // waiters that may be asleep on `changed`
thread_local bool onlyLooking = false;

// A change is a burst of scopes (a message handled takes a dozen or more,
// and the installer's worker sends thousands of messages): a waiter that
// looks in the middle of each would find nothing new, and cost the changing
// thread a wakeup every time. A waiter woken again and again, each time soon
// after the one before, lets the burst pass before it looks again.
using Clock = std::chrono::steady_clock;
constexpr auto kSoonAfter = std::chrono::microseconds(500);
constexpr int kWakesInARow = 8;  // how many such wakes make a burst (a start-up has a few)
constexpr auto kLetPass = std::chrono::microseconds(100);

struct Burst {
  Clock::time_point lastWake;
  int inARow = 0;
};
thread_local Burst burst;

// Called when a waiter has seen a change, without the lock.
void letBurstPass() {
  const Clock::time_point now = Clock::now();
  burst.inARow = now - burst.lastWake < kSoonAfter ? burst.inARow + 1 : 0;
  if (burst.inARow >= kWakesInARow) std::this_thread::sleep_for(kLetPass);
  burst.lastWake = Clock::now();
}

struct Wakeup {
  std::mutex lock;
  std::condition_variable changed;
};

Wakeup& wakeup() {
  static Wakeup& instance = *new Wakeup;  // never destroyed: threads may outlive static destructors
  return instance;
}

}  // namespace

unsigned long count() { return changes.load(); }

// A waiter counts itself a sleeper before it looks at the count, and a change
// is counted before the sleepers are: either the waiter sees the change, or
// the change sees the waiter and wakes it. A waiter that is awake (looking at
// the windows) costs a change nothing but the count.
void waitAfter(unsigned long seen, std::chrono::steady_clock::time_point deadline) {
  Wakeup& w = wakeup();
  std::unique_lock guard(w.lock);
  for (;;) {
    sleepers.fetch_add(1);
    bool timedOut = false;
    if (changes.load() == seen) timedOut = w.changed.wait_until(guard, deadline) == std::cv_status::timeout;
    sleepers.fetch_sub(1);
    if (timedOut) return;
    if (changes.load() != seen) break;
  }
  guard.unlock();
  letBurstPass();
}

void note() {
  if (onlyLooking) return;
  changes.fetch_add(1);
  if (sleepers.load() == 0) return;
  // Taking the lock orders this wakeup after the sleeper's last look at the count.
  Wakeup& w = wakeup();
  { std::lock_guard guard(w.lock); }
  w.changed.notify_all();
}

OnlyLooking::OnlyLooking() : was_(onlyLooking) { onlyLooking = true; }
OnlyLooking::~OnlyLooking() { onlyLooking = was_; }

}  // namespace os2::pm::tree_changes
