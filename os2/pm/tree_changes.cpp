#include "os2/pm/tree_changes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace os2::pm::tree_changes {
namespace {

std::atomic<unsigned long> changes{0};
std::atomic<int> waiters{0};
thread_local bool onlyLooking = false;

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

void waitAfter(unsigned long seen, std::chrono::steady_clock::time_point deadline) {
  Wakeup& w = wakeup();
  waiters.fetch_add(1);
  {
    std::unique_lock guard(w.lock);
    w.changed.wait_until(guard, deadline, [&] { return changes.load() != seen; });
  }
  waiters.fetch_sub(1);
}

void note() {
  if (onlyLooking) return;
  changes.fetch_add(1);
  // The lock is taken only when someone waits; taking it orders this wakeup
  // after the waiter's last look at the count.
  if (waiters.load() == 0) return;
  Wakeup& w = wakeup();
  { std::lock_guard guard(w.lock); }
  w.changed.notify_all();
}

OnlyLooking::OnlyLooking() : was_(onlyLooking) { onlyLooking = true; }
OnlyLooking::~OnlyLooking() { onlyLooking = was_; }

}  // namespace os2::pm::tree_changes
