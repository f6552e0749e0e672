// Finding windows from others: by ID, by relation, and their process.
#include <unistd.h>

#include <algorithm>

#include "os2/dos/trace.h"
#include "os2/pm/last_error.h"
#include "os2/pm/tree.h"

using namespace os2::pm;

// Only direct children are looked at, in z-order, so of two children with the same ID the topmost
// is returned. When none has the ID the result is NULLHANDLE and no error is set here.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  OS2_TRACE(pm, WinWindowFromID, hwndParent, id);
  Locked tree;
  if (!tree->find(hwndParent) && hwndParent != HWND_DESKTOP) return badWindow(NULLHANDLE);
  for (HWND child : tree->childrenOf(hwndParent)) {
    if (tree->find(child)->id == id) return child;
  }
  return NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  OS2_TRACE(pm, WinQueryWindow, hwnd, cmd);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(NULLHANDLE);
  auto& siblings = tree->childrenOf(window->parent);
  // The list runs topmost first, so QW_NEXT steps down and QW_PREV steps up. With siblings {A, B,
  // C} and B asked about, next is C and previous is A; A has no previous and C no next, which
  // gives NULLHANDLE.
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case QW_PARENT:
      return window->parent;
    case QW_OWNER:
      return window->owner;
    case QW_NEXT:
      return at + 1 < siblings.end() ? *(at + 1) : NULLHANDLE;
    case QW_PREV:
      return at > siblings.begin() ? *(at - 1) : NULLHANDLE;
    case QW_TOP:
      return window->children.empty() ? NULLHANDLE : window->children.front();
    case QW_BOTTOM:
      return window->children.empty() ? NULLHANDLE : window->children.back();
    case QW_FRAMEOWNER:
      return window->owner;
  }
  setLastError(PMERR_PARAMETER_OUT_OF_RANGE);
  return NULLHANDLE;
}

BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  OS2_TRACE(pm, WinQueryWindowProcess, hwnd, ppid, ptid);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  // Windows live in this process's own table, so the process is always the caller's. Either
  // pointer may be null when that answer isn't wanted.
  if (ppid) *ppid = PID(getpid());
  if (ptid) *ptid = window->tid;
  return TRUE;
}
