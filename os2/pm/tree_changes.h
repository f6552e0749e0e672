// Who waits for the window tree to change (the scripted user) is woken when
// it may have: every scope that held the tree's lock counts as a change,
// except the scopes of a thread that only looks.
#pragma once

#include <chrono>

namespace os2::pm::tree_changes {

// The count so far; it grows with every change.
unsigned long count();

// Waits until the count is other than `seen`, or until the deadline.
void waitAfter(unsigned long seen, std::chrono::steady_clock::time_point deadline);

// Called when a holder of the tree's lock lets it go.
void note();

// While one lives, this thread's scopes of the lock are not changes.
class OnlyLooking {
 public:
  OnlyLooking();
  ~OnlyLooking();
  OnlyLooking(const OnlyLooking&) = delete;
  OnlyLooking& operator=(const OnlyLooking&) = delete;

 private:
  bool was_;
};

}  // namespace os2::pm::tree_changes
