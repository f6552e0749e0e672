// Window position and size, and the minimised and restored states of frames.
#include <algorithm>
#include <cstring>

#include "os2/dos/trace.h"
#include "os2/gpi/screen.h"
#include "os2/pm/focus.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

using namespace os2::pm;

namespace {

// Window words are raw bytes, hence memcpy, which needs no alignment. Only the low 16 bits are
// kept, and an index past the end changes nothing.
void putWord(Window& window, LONG index, LONG value) {
  USHORT us = USHORT(value);
  if (size_t(index) + 2 <= window.words.size()) std::memcpy(&window.words[size_t(index)], &us, 2);
}

// Widens through SHORT to keep the sign: -10 is stored as 0xFFF6 and comes back as -10. An index
// past the end reads as 0.
LONG getWord(const Window& window, LONG index) {
  USHORT us = 0;
  if (size_t(index) + 2 <= window.words.size()) std::memcpy(&us, &window.words[size_t(index)], 2);
  return LONG(SHORT(us));
}

// The list runs from the topmost sibling to the lowest. Moving C behind A in A, B, C first leaves
// A, B and then gives A, C, B. A `behind` that is not in the list, such as HWND_TOP, puts the
// window first.
void restack(Tree* tree, Window& window, HWND behind) {
  auto& siblings = tree->childrenOf(window.parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.hwnd), siblings.end());
  // Looked up only after the removal, which shifts the entries and would make an earlier position
  // stale.
  auto at = std::find(siblings.begin(), siblings.end(), behind);
  if (behind == HWND_BOTTOM) {
    siblings.push_back(window.hwnd);
  } else {
    siblings.insert(at == siblings.end() ? siblings.begin() : at + 1, window.hwnd);
  }
}

// Expects each child in the list to be in the tree, and the tree lock to be held.
bool hasMenu(Tree* tree, const Window& window) {
  for (HWND child : window.children) {
    if (tree->find(child)->id == FID_MENU) return true;
  }
  return false;
}

// The first place along the bottom of the frame's parent, from the left,
// that no other minimised frame takes.
POINTL freeIconSlot(Tree* tree, const Window& window) {
  for (LONG x = kMinimizedGap;; x += kMinimizedWidth + kMinimizedGap) {
    bool taken = false;
    for (HWND sibling : tree->childrenOf(window.parent)) {
      Window* other = tree->find(sibling);
      if (other && other != &window && (other->style & WS_MINIMIZED) && other->x == x) taken = true;
    }
    // Ends the search once a place would reach past the right of the screen; that place is
    // returned even if taken, so frames beyond a full row share it.
    if (!taken || x + kMinimizedWidth > os2::gpi::desktopScreen().width()) return {x, kMinimizedGap};
  }
}

}  // namespace

// Changes the window under the tree lock and keeps what the later steps need in locals.
// Repainting, messages, showing and activation follow once the lock is released, and use the
// handle because the Window pointer is good only under the lock.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  OS2_TRACE(pm, WinSetWindowPos, hwnd, hwndInsertBehind, x, y, cx, cy, fl);
  SWP swp{};
  bool minmax = false;
  SIZEL oldSize{}, newSize{};
  bool seen = false;  // shown before or after: only then does the screen change
  RECTL changed{};    // where: the window's place before and after
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return badWindow(FALSE);
    seen = tree->visible(*window);
    const RECTL before = shownArea(tree.get(), *window);
    oldSize = {window->cx, window->cy};
    // Only a window with room for the frame's words can be minimised, maximised or restored, since
    // its old place is kept in them.
    bool frame = window->words.size() >= kFrameWords;
    bool normal = !(window->style & (WS_MINIMIZED | WS_MAXIMIZED));
    // Saved only from the normal state. A frame at 10,20 that is maximised and then minimised
    // still has 10,20 here, so restoring brings it back there and not to the maximised place.
    if (frame && normal && (fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) {
      putWord(*window, QWS_XRESTORE, window->x);
      putWord(*window, QWS_YRESTORE, window->y);
      putWord(*window, QWS_CXRESTORE, window->cx);
      putWord(*window, QWS_CYRESTORE, window->cy);
    }
    // Maximise goes before minimise, and minimise before restore, when several flags are set. In
    // these three branches the caller's x, y, cx and cy are ignored.
    if ((fl & SWP_MAXIMIZE) && frame && !(window->style & WS_MAXIMIZED)) {
      // A maximised frame fills its parent.
      SIZEL area{os2::gpi::desktopScreen().width(), os2::gpi::desktopScreen().height()};
      // The screen's size stands in when the parent is not in the tree.
      if (Window* parent = tree->find(window->parent)) area = {parent->cx, parent->cy};
      window->style = (window->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
      window->x = 0;
      window->y = 0;
      window->cx = area.cx;
      window->cy = area.cy;
      minmax = true;
    } else if ((fl & SWP_MINIMIZE) && frame && !(window->style & WS_MINIMIZED)) {
      POINTL slot = freeIconSlot(tree.get(), *window);
      window->style = (window->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
      window->x = slot.x;
      window->y = slot.y;
      window->cx = kMinimizedWidth;
      window->cy = kMinimizedHeight;
      putWord(*window, QWS_XMINIMIZE, window->x);
      putWord(*window, QWS_YMINIMIZE, window->y);
      minmax = true;
    } else if ((fl & SWP_RESTORE) && frame && (window->style & (WS_MINIMIZED | WS_MAXIMIZED))) {
      window->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
      window->x = getWord(*window, QWS_XRESTORE);
      window->y = getWord(*window, QWS_YRESTORE);
      window->cx = getWord(*window, QWS_CXRESTORE);
      window->cy = getWord(*window, QWS_CYRESTORE);
      minmax = true;
    } else {
      // Also reached when the frame is already in the state asked for, or the window is no frame;
      // the move and size flags then apply as usual.
      if (fl & SWP_MOVE) {
        window->x = x;
        window->y = y;
      }
      // A minimised frame can be moved but keeps its icon size.
      if ((fl & SWP_SIZE) && !(window->style & WS_MINIMIZED)) {
        window->cx = std::max<LONG>(0, cx);
        window->cy = std::max<LONG>(0, cy);
      }
    }
    if (fl & SWP_ZORDER) restack(tree.get(), *window, hwndInsertBehind);
    newSize = {window->cx, window->cy};
    // Filled after the change, so WM_MINMAXFRAME carries the new place and size, not the caller's
    // arguments.
    swp = {fl, window->cy, window->cx, window->y, window->x, hwndInsertBehind, hwnd, 0, 0};
    seen = seen || tree->visible(*window);
    const RECTL after = shownArea(tree.get(), *window);
    // The smallest rectangle around both places: a window that moves from 0..100 to 50..150
    // repaints 0..150, which covers the strip it left.
    changed = {std::min(before.xLeft, after.xLeft), std::min(before.yBottom, after.yBottom),
               std::max(before.xRight, after.xRight), std::max(before.yTop, after.yTop)};
  }
  // Must stay outside the block above: invalidateArea may not be called with the tree lock held.
  if (seen) invalidateArea(changed);
  // Sent, not called: the window hears of it on its own thread.
  if (minmax) WinSendMsg(hwnd, WM_MINMAXFRAME, &swp, nullptr);
  // Compares actual sizes, not flags, so a mere move sends no WM_SIZE, while a minimise that
  // changes the size does.
  if (newSize.cx != oldSize.cx || newSize.cy != oldSize.cy) {
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldSize.cx, oldSize.cy), MPFROM2SHORT(newSize.cx, newSize.cy));
  }
  // Comes after WM_SIZE, so a window can lay itself out for its new size before it appears.
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  if (fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  OS2_TRACE(pm, WinQueryWindowPos, hwnd, pswp);
  if (!pswp) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  // The desktop is answered from the screen itself, without the tree or its lock.
  if (hwnd == HWND_DESKTOP) {
    *pswp = {SWP_SHOW,
             os2::gpi::desktopScreen().height(),
             os2::gpi::desktopScreen().width(),
             0,
             0,
             NULLHANDLE,
             HWND_DESKTOP,
             0,
             0};
    return TRUE;
  }
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  // Goes by the window's own style bit: a visible child of a hidden parent still reports SWP_SHOW.
  ULONG fl = (window->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  if (window->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
  if (window->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
  *pswp = {fl, window->cy, window->cx, window->y, window->x, NULLHANDLE, hwnd, 0, 0};
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  OS2_TRACE(pm, WinQueryWindowRect, hwnd, prclDest);
  SWP swp;
  if (!prclDest) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  // The query takes the tree lock and sets the error for a bad handle. A window of 200 by 100
  // gives 0, 0, 200, 100 wherever it stands.
  if (!WinQueryWindowPos(hwnd, &swp)) return FALSE;
  *prclDest = {0, 0, swp.cx, swp.cy};
  return TRUE;
}

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  OS2_TRACE(pm, WinCalcFrameRect, hwndFrame, prcl, fClient);
  if (!prcl) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  FrameParts parts;
  {
    Locked tree;
    Window* window = tree->find(hwndFrame);
    if (!window) return badWindow(FALSE);
    // The parts are copied out, so the arithmetic below runs without the lock.
    parts = frameParts(window->style, window->frameFlags, hasMenu(tree.get(), *window));
  }
  LONG top = parts.border + parts.titleBar + parts.menuBar;
  LONG sign = fClient ? -1 : 1;  // TRUE: the rectangle is a frame, give its client
  // With a border of 4, a title bar of 20 and no menu, the frame 0, 0, 200, 150 gives the client
  // 4, 4, 196, 126, because top is 24. With fClient FALSE the same steps lead back to the frame.
  prcl->xLeft -= sign * parts.border;
  prcl->yBottom -= sign * parts.border;
  prcl->xRight += sign * parts.border;
  prcl->yTop += sign * top;
  return TRUE;
}
