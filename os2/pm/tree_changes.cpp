#include "os2/pm/tree_changes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace os2::pm::tree_changes {
namespace {

std::atomic<unsigned long> changes{0};
std::atomic<int> sleepers{0};  // waiters that may be asleep on `changed`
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

// A waiter counts itself a sleeper before it looks at the count, and a change
// is counted before the sleepers are: either the waiter sees the change, or
// the change sees the waiter and wakes it. A waiter that is awake (looking at
// the windows) costs a change nothing but the count.
void waitAfter(unsigned long seen, std::chrono::steady_clock::time_point deadline) {
  Wakeup& w = wakeup();
  std::unique_lock guard(w.lock);
  for (;;) {
    sleepers.fetch_add(1);
    if (changes.load() != seen) {
      sleepers.fetch_sub(1);
      return;
    }
    const bool timedOut = w.changed.wait_until(guard, deadline) == std::cv_status::timeout;
    sleepers.fetch_sub(1);
    if (timedOut || changes.load() != seen) return;
  }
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
