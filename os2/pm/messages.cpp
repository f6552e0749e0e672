// Posting, sending and getting messages.
#include "os2/dos/trace.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/focus.h"
#include "os2/pm/last_error.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"
#include "os2/pm/tree_changes.h"

using namespace os2::pm;

namespace {

// The queue of the window's thread, kept alive while it is used.
std::shared_ptr<MessageQueue> queueOf(HWND hwnd, ULONG* tid);

}  // namespace

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_TRACE(pm, WinPostMsg, hwnd, msg, mp1, mp2);
  QMSG qmsg{hwnd, msg, mp1, mp2, 0, {0, 0}, 0};
  if (hwnd == NULLHANDLE) {
    MessageQueue* queue = currentQueue();
    if (!queue) {
      setLastError(PMERR_NO_MSG_QUEUE);
      return FALSE;
    }
    return queue->post(qmsg);
  }
  ULONG tid = 0;
  auto queue = queueOf(hwnd, &tid);
  if (!queue) return badWindow(FALSE);
  return queue->post(qmsg) ? TRUE : badWindow(FALSE);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_TRACE(pm, WinSendMsg, hwnd, msg, mp1, mp2);
  ULONG tid = 0;
  auto queue = queueOf(hwnd, &tid);
  if (!queue) return badWindow(MRESULT(nullptr));
  if (tid == currentTid()) return callWindowProc(hwnd, msg, mp1, mp2);
  SentMessage message{hwnd, msg, mp1, mp2};
  return queue->send(message, currentQueue());
}

BOOL WinGetMsg([[maybe_unused]] HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
               ULONG msgFilterLast) {
  OS2_TRACE(pm, WinGetMsg, hab, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast);
  MessageQueue* queue = currentQueue();
  if (!queue || !pqmsg) {
    setLastError(queue ? PMERR_INVALID_PARAMETERS : PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  queue->get(*pqmsg, hwndFilter, msgFilterFirst, msgFilterLast);
  return pqmsg->msg != WM_QUIT;
}

MRESULT WinDispatchMsg([[maybe_unused]] HAB hab, PQMSG pqmsg) {
  OS2_TRACE(pm, WinDispatchMsg, hab, pqmsg);
  if (!pqmsg) return nullptr;
  if (pqmsg->hwnd == NULLHANDLE) return nullptr;
  return dispatchPosted(*pqmsg);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_TRACE(pm, WinDefWindowProc, hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CHAR:
      // Keys a control does not use go to its owner, as far as a dialog.
      return notifyOwner(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_QUERYFOCUSCHAIN:
      return queryFocusChain(hwnd, LONGFROMMP(mp1));
    default:
      return nullptr;
  }
}

namespace {

// The queue of a window and the thread that owns it. A thread that posts to
// one window again and again (a worker reporting its progress) finds it
// without the tree's lock while no window has been removed since it last
// looked; a look at the tree wakes nobody who waits for it to change.
std::shared_ptr<MessageQueue> queueOf(HWND hwnd, ULONG* tid) {
  struct Known {
    HWND hwnd = NULLHANDLE;
    unsigned long removals = 0;
    ULONG tid = 0;
    std::weak_ptr<MessageQueue> queue;
  };
  thread_local Known known;
  if (known.hwnd == hwnd && hwnd != NULLHANDLE && known.removals == Tree::instance().removals()) {
    if (std::shared_ptr<MessageQueue> queue = known.queue.lock()) {
      *tid = known.tid;
      return queue;
    }
  }
  tree_changes::OnlyLooking looking;
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return nullptr;
  known = {hwnd, tree->removals(), window->tid, window->queue};
  *tid = window->tid;
  return window->queue;
}

}  // namespace
