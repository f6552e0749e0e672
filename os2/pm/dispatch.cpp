/*
 * Finds a window's procedure or owner under the tree lock and calls it after releasing the lock. A
 * thread-local pointer marks the posted message being dispatched, so takePosted can tell it from a
 * sent one.
 */
#include "os2/pm/dispatch.h"

#include "os2/pm/tree.h"

namespace os2::pm {
namespace {

thread_local const QMSG* dispatching = nullptr;

}  // namespace

bool takePosted(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const QMSG* q = dispatching;
  if (!q || q->hwnd != hwnd || q->msg != msg || q->mp1 != mp1 || q->mp2 != mp2) return false;
  // Cleared on the first match, so a later identical message in this dispatch doesn't count as
  // posted.
  dispatching = nullptr;
  return true;
}

MRESULT dispatchPosted(const QMSG& qmsg) {
  const QMSG* saved = dispatching;
  dispatching = &qmsg;
  MRESULT result = callWindowProc(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2);
  dispatching = saved;
  return result;
}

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
