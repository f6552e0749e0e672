// The window tree: the handle table and the one lock that guards it.
//
// Handles are 32-bit values: a slot index in the low 16 bits and the slot's
// generation in the high 16, so a handle of a destroyed window never names its
// slot's next occupant.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "os2/pm/tree_changes.h"
#include "os2/pm/window.h"

namespace os2::pm {

class Tree {
 public:
  static Tree& instance();

  std::mutex& lock() { return lock_; }

  // All below need the lock held.
  Window* find(HWND hwnd);
  Window& add(std::unique_ptr<Window> window);  // assigns the handle
  void remove(HWND hwnd);
  // Children of the desktop in z-order, topmost first.
  std::vector<HWND>& desktopChildren() { return desktop_; }
  std::vector<HWND>& childrenOf(HWND parent);  // the desktop's for HWND_DESKTOP
  bool isDescendant(HWND hwnd, HWND ancestor);
  // Position of the window's lower left corner on the screen.
  POINTL screenOrigin(const Window& window);
  bool visible(const Window& window);  // shown, and all its parents too, none of them minimised
  // How many windows have been removed so far; read without the lock, it
  // tells a caller that a handle found valid before is valid still.
  unsigned long removals() const { return removals_.load(std::memory_order_acquire); }

 private:
  struct Slot {
    std::unique_ptr<Window> window;
    USHORT generation = 1;
  };
  std::mutex lock_;
  std::vector<Slot> slots_;
  std::vector<HWND> desktop_;
  std::vector<HWND> object_;
  std::atomic<unsigned long> removals_{0};
};

// The lock, for scoped use: `Locked tree;` then `tree->find(...)`.
class Locked {
 public:
  Locked() : guard_(Tree::instance().lock()) {}
  ~Locked() {
    if (guard_.owns_lock()) guard_.unlock();
    tree_changes::note();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  Tree* operator->() { return &Tree::instance(); }
  Tree* get() { return &Tree::instance(); }
  void unlock() { guard_.unlock(); }

 private:
  std::unique_lock<std::mutex> guard_;
};

}  // namespace os2::pm
