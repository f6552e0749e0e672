#include "os2/pm/dispatch.h"

#include "os2/pm/tree.h"

namespace os2::pm {

MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  {
    Locked tree;
    if (Window* window = tree->find(hwnd)) proc = window->proc;
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

MRESULT notifyOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND owner = NULLHANDLE;
  {
    Locked tree;
    if (Window* window = tree->find(hwnd)) owner = window->owner;
  }
  return owner ? WinSendMsg(owner, msg, mp1, mp2) : nullptr;
}

}  // namespace os2::pm
