// Which window a point of the screen falls on: where the mouse's input goes.
#include "os2/dos/trace.h"
#include "os2/pm/last_error.h"
#include "os2/pm/tree.h"

using namespace os2::pm;

namespace {

bool holds(const Window& window, LONG x, LONG y) {
  return x >= window.x && y >= window.y && x < window.x + window.cx && y < window.y + window.cy;
}

// The topmost shown child of `parent` at (x, y) in the parent's coordinates,
// and, with `deep`, its topmost child there and so on down.
HWND childAt(Tree* tree, HWND parent, LONG x, LONG y, bool deep) {
  for (HWND child : tree->childrenOf(parent)) {
    Window* window = tree->find(child);
    if (!(window->style & WS_VISIBLE) || !holds(*window, x, y)) continue;
    if (!deep) return child;
    HWND inner = childAt(tree, child, x - window->x, y - window->y, true);
    return inner ? inner : child;
  }
  return NULLHANDLE;
}

}  // namespace

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  OS2_TRACE(pm, WinWindowFromPoint, hwnd, pptl, fChildren);
  if (!pptl) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  Locked tree;
  if (hwnd == HWND_DESKTOP) {
    HWND found = childAt(tree.get(), HWND_DESKTOP, pptl->x, pptl->y, fChildren);
    return found ? found : HWND_DESKTOP;
  }
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(NULLHANDLE);
  if (!tree->visible(*window) || pptl->x < 0 || pptl->y < 0 || pptl->x >= window->cx ||
      pptl->y >= window->cy) {
    return NULLHANDLE;
  }
  HWND found = childAt(tree.get(), hwnd, pptl->x, pptl->y, fChildren);
  return found ? found : hwnd;
}
