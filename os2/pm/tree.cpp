/*
 * Turns window handles into windows and climbs the parent links between them. A handle is valid
 * only while its slot is occupied and the generations match; remove() raises the generation, so
 * old handles stop matching when add() reuses the slot. The climbing queries go through find(),
 * and end at a parent that is not in the table, such as the desktop.
 */
#include "os2/pm/tree.h"

#include <algorithm>

namespace os2::pm {
namespace {

// Slot 0 is never used, and the low handle values are the predefined windows.
constexpr ULONG kFirstSlot = 16;

}  // namespace

Tree& Tree::instance() {
  static Tree* tree = new Tree;  // never destroyed: threads may outlive main
  return *tree;
}

Window* Tree::find(HWND hwnd) {
  ULONG index = hwnd & 0xFFFF;
  USHORT generation = hwnd >> 16;
  if (index < kFirstSlot || index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  if (!slot.window || slot.generation != generation) return nullptr;
  return slot.window.get();
}

Window& Tree::add(std::unique_ptr<Window> window) {
  if (slots_.size() < kFirstSlot) slots_.resize(kFirstSlot);
  size_t index = kFirstSlot;
  while (index < slots_.size() && slots_[index].window) ++index;
  // Growing the vector may move the slots but not the windows they own, so Window pointers stay
  // valid.
  if (index == slots_.size()) slots_.emplace_back();
  Slot& slot = slots_[index];
  // Slot 16 in generation 1 gives 0x00010010; after a removal the same slot gives 0x00020010. The
  // parent's child list is left to the caller.
  window->hwnd = (ULONG(slot.generation) << 16) | ULONG(index);
  slot.window = std::move(window);
  return *slot.window;
}

void Tree::remove(HWND hwnd) {
  Window* window = find(hwnd);
  if (!window) return;
  // Done before the reset below, which frees the window whose parent is read here.
  auto& siblings = childrenOf(window->parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  Slot& slot = slots_[hwnd & 0xFFFF];
  slot.window.reset();
  // The 16-bit generation wraps after 0xFFFF; 0 is skipped, so the high half of a handle is never
  // empty.
  if (++slot.generation == 0) slot.generation = 1;
  // The release pairs with the acquire in removals(), which is read without the lock.
  removals_.fetch_add(1, std::memory_order_release);
}

std::vector<HWND>& Tree::childrenOf(HWND parent) {
  if (parent == HWND_DESKTOP) return desktop_;
  if (parent == HWND_OBJECT) return object_;
  Window* window = find(parent);
  // An unknown parent yields the object windows' list, so there is always a list to refer to.
  return window ? window->children : object_;
}

bool Tree::isDescendant(HWND hwnd, HWND ancestor) {
  // The climb starts at hwnd itself, so a window counts as its own descendant.
  for (Window* window = find(hwnd); window; window = find(window->parent)) {
    if (window->hwnd == ancestor) return true;
  }
  return ancestor == HWND_DESKTOP;
}

// Positions are relative to the parent: a child at (10, 5) in a top-level window at (100, 200) is
// at (110, 205).
POINTL Tree::screenOrigin(const Window& window) {
  POINTL point{window.x, window.y};
  for (Window* parent = find(window.parent); parent; parent = find(parent->parent)) {
    point.x += parent->x;
    point.y += parent->y;
  }
  return point;
}

bool Tree::visible(const Window& window) {
  const Window* current = &window;
  while (current) {
    if (!(current->style & WS_VISIBLE)) return false;
    if (current->parent == HWND_OBJECT) return false;
    // Tested on parents only: a minimised window itself still counts as visible, its children do
    // not.
    if (current != &window && (current->style & WS_MINIMIZED)) return false;  // it shows as an icon only
    current = find(current->parent);
  }
  return true;
}

}  // namespace os2::pm
