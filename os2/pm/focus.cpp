#include "os2/pm/focus.h"

#include <algorithm>

#include "os2/dos/trace.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/frame.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"

namespace os2::pm {
namespace {

HWND focusWindow = NULLHANDLE;
HWND activeWindow = NULLHANDLE;
HWND captureWindow = NULLHANDLE;
// The window last told by WM_SETFOCUS that it has the focus. The focus may
// move without a word (a destroyed window's frame takes it over): the next
// change tells the window that has it then.
HWND toldWindow = NULLHANDLE;
// Whether the screen's own window has the host's keyboard focus: when another
// program has it, no frame shows itself active.
bool screenFocused = true;

// The child of the desktop that holds hwnd.
Window* topLevel(Tree* tree, HWND hwnd) {
  Window* window = tree->find(hwnd);
  while (window && window->parent != HWND_DESKTOP && window->parent != HWND_OBJECT) {
    window = tree->find(window->parent);
  }
  return window;
}

// Only the title bars show whether a frame is active: they alone repaint
// (the whole frame where none shows, as when it is minimised).
void repaintTitleBars(HWND frame) {
  const std::vector<RECTL> bars = titleBarsOnScreen(frame);
  if (bars.empty()) return invalidate(frame);
  for (const RECTL& bar : bars) invalidateArea(bar);
}

// The frame-like window that holds hwnd nearest to it (itself included).
HWND frameOf(Tree* tree, HWND hwnd) {
  for (Window* window = tree->find(hwnd); window; window = tree->find(window->parent)) {
    if (isFrameLike(*window)) return window->hwnd;
  }
  return NULLHANDLE;
}

// The title bars that change with the focus, to repaint once the lock is
// released: those of the window that was active and of the one that is, or,
// when the focus moved between frames inside the active window, its own
// (which holds theirs).
struct ActiveChange {
  HWND was = NULLHANDLE, now = NULLHANDLE;
  HWND wasFrame = NULLHANDLE, nowFrame = NULLHANDLE;
  void repaint() const {
    if (was != now) {
      if (was) repaintTitleBars(was);
      if (now) repaintTitleBars(now);
    } else if (wasFrame != nowFrame && now) {
      repaintTitleBars(now);
    }
  }
};

// Records the focus in every frame up the tree.
void setFocusLocked(Tree* tree, HWND hwnd, ActiveChange* change) {
  change->was = activeWindow;
  change->wasFrame = frameOf(tree, focusWindow);
  focusWindow = hwnd;
  for (Window* window = tree->find(tree->find(hwnd)->parent); window; window = tree->find(window->parent)) {
    if (isFrameLike(*window)) window->focus = hwnd;
  }
  Window* top = topLevel(tree, hwnd);
  // A menu that pops up takes the keys, not the activation: the frame it
  // belongs to stays the active window and looks it.
  if (top && top->classAtom == WC_MENU && tree->find(top->owner)) top = topLevel(tree, top->owner);
  if (top) activeWindow = top->hwnd;
  change->now = activeWindow;
  change->nowFrame = frameOf(tree, hwnd);
}

void tellFocus(HWND now) {
  // Only windows of this thread hear of it; another thread's window will see
  // the state when it next looks.
  ULONG me = currentTid();
  HWND old;
  {
    Locked tree;
    old = toldWindow;
    Window* w = tree->find(now);
    if (old == now || (now && (!w || w->tid != me))) return;
    toldWindow = now;
  }
  auto mine = [&](HWND h) {
    Locked tree;
    Window* w = tree->find(h);
    return w && w->tid == me;
  };
  if (old && mine(old)) callWindowProc(old, WM_SETFOCUS, MPFROMHWND(now), MPFROMSHORT(FALSE));
  if (now) callWindowProc(now, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
}

}  // namespace

void forgetFocus(const std::vector<HWND>& destroyed) {
  HWND takeOver = NULLHANDLE;
  {
    Locked tree;
    auto gone = [&](HWND h) { return std::find(destroyed.begin(), destroyed.end(), h) != destroyed.end(); };
    if (gone(captureWindow)) captureWindow = NULLHANDLE;
    if (gone(toldWindow)) toldWindow = NULLHANDLE;
    if (gone(focusWindow)) focusWindow = NULLHANDLE;
    if (!gone(activeWindow)) return;
    activeWindow = NULLHANDLE;
    // The topmost visible frame left takes over.
    for (HWND hwnd : tree->desktopChildren()) {
      Window* window = tree->find(hwnd);
      if (isFrameLike(*window) && tree->visible(*window) && !(window->style & WS_DISABLED)) {
        activeWindow = takeOver = hwnd;
        HWND inner = window->focus && tree->find(window->focus) ? window->focus : hwnd;
        focusWindow = inner;
        break;
      }
    }
  }
  if (takeOver) repaintTitleBars(takeOver);
}

void activate(HWND frame, HWND focus) {
  HWND now = focus ? focus : frame;
  ActiveChange change;
  {
    Locked tree;
    if (!tree->find(now)) return;
    setFocusLocked(tree.get(), now, &change);
  }
  change.repaint();
  tellFocus(now);
}

void setScreenFocus(bool focused) {
  HWND active;
  {
    Locked tree;
    if (screenFocused == focused) return;
    screenFocused = focused;
    active = activeWindow;
  }
  if (active) repaintTitleBars(active);
}

bool frameShowsActive(HWND frame) {
  Locked tree;
  if (!screenFocused) return false;
  if (frame == activeWindow) return true;
  Window* window = tree->find(frame);
  if (!window || window->parent == HWND_DESKTOP) return false;
  Window* top = topLevel(tree.get(), frame);
  return top && top->hwnd == activeWindow && (focusWindow == frame || tree->isDescendant(focusWindow, frame));
}

HWND keyTarget(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return NULLHANDLE;
  if (!isFrameLike(*window)) return hwnd;
  // A menu the frame has popped up takes the keys while it is up.
  if (Window* popup = tree->find(focusWindow);
      popup && popup->owner == hwnd && popup->parent == HWND_DESKTOP) {
    return focusWindow;
  }
  if (window->focus && tree->find(window->focus) && tree->isDescendant(window->focus, hwnd)) {
    return window->focus;
  }
  return hwnd;
}

MRESULT queryFocusChain(HWND hwnd, ULONG request) {
  if (request != QFC_SELECTACTIVE && request != QFC_ACTIVE) return MRFROMLONG(hwnd);
  Locked tree;
  // The topmost visible window that hwnd owns, directly or through others.
  for (HWND candidate : tree->desktopChildren()) {
    Window* window = tree->find(candidate);
    if (!tree->visible(*window) || candidate == hwnd) continue;
    for (Window* owner = tree->find(window->owner); owner; owner = tree->find(owner->owner)) {
      if (owner->hwnd == hwnd) return MRFROMLONG(candidate);
    }
  }
  return MRFROMLONG(hwnd);
}

}  // namespace os2::pm

using namespace os2::pm;

HWND WinQueryActiveWindow([[maybe_unused]] HWND hwndDesktop) {
  OS2_TRACE(pm, WinQueryActiveWindow, hwndDesktop);
  Locked tree;
  return tree->find(activeWindow) ? activeWindow : NULLHANDLE;
}

BOOL WinSetActiveWindow([[maybe_unused]] HWND hwndDesktop, HWND hwnd) {
  OS2_TRACE(pm, WinSetActiveWindow, hwndDesktop, hwnd);
  HWND target;
  {
    Locked tree;
    Window* top = topLevel(tree.get(), hwnd);
    if (!top) return badWindow(FALSE);
    target = top->focus && tree->find(top->focus) ? top->focus : top->hwnd;
  }
  activate(hwnd, target);
  return TRUE;
}

BOOL WinSetFocus([[maybe_unused]] HWND hwndDesktop, HWND hwndSetFocus) {
  OS2_TRACE(pm, WinSetFocus, hwndDesktop, hwndSetFocus);
  ActiveChange change;
  {
    Locked tree;
    if (hwndSetFocus == NULLHANDLE || hwndSetFocus == HWND_DESKTOP) {
      focusWindow = NULLHANDLE;
    } else {
      if (!tree->find(hwndSetFocus)) return badWindow(FALSE);
      setFocusLocked(tree.get(), hwndSetFocus, &change);
    }
  }
  change.repaint();
  tellFocus(hwndSetFocus == HWND_DESKTOP ? NULLHANDLE : hwndSetFocus);
  return TRUE;
}

HWND WinQueryFocus([[maybe_unused]] HWND hwndDesktop) {
  OS2_TRACE(pm, WinQueryFocus, hwndDesktop);
  Locked tree;
  return tree->find(focusWindow) ? focusWindow : NULLHANDLE;
}

BOOL WinSetCapture([[maybe_unused]] HWND hwndDesktop, HWND hwnd) {
  OS2_TRACE(pm, WinSetCapture, hwndDesktop, hwnd);
  Locked tree;
  if (hwnd == NULLHANDLE) {
    captureWindow = NULLHANDLE;
    return TRUE;
  }
  if (!tree->find(hwnd)) return badWindow(FALSE);
  captureWindow = hwnd;
  return TRUE;
}

HWND WinQueryCapture([[maybe_unused]] HWND hwndDesktop) {
  OS2_TRACE(pm, WinQueryCapture, hwndDesktop);
  Locked tree;
  return tree->find(captureWindow) ? captureWindow : NULLHANDLE;
}
