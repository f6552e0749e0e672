// Anchor blocks and message queues: one of each per thread.
#include <atomic>

#include "os2/dos/trace.h"
#include "os2/dos/waiting_work.h"
#include "os2/gpi/error_hook.h"
#include "os2/pm/display.h"
#include "os2/pm/foreground.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/windows.h"
#include "os2/tasklist/switch_claim.h"
#include "os2/tasklist/switch_store.h"

using namespace os2::pm;

namespace {

// Per thread, so validHab rejects an anchor block that belongs to another thread.
thread_local HAB tlsHab = NULLHANDLE;
// One counter serves both kinds of handle, and the high bits tell them apart: the first anchor
// block is 0x10000100, and a queue created next is 0x20000101.
std::atomic<ULONG> nextHandle{0x100};

bool validHab(HAB hab) { return hab != NULLHANDLE && hab == tlsHab; }

// A thread with windows that waits for another thread to end (the abort waits
// for the worker) still paints what became visible of its windows meanwhile.
void paintWhileWaiting() {
  if (MessageQueue* queue = currentQueue()) paintDirty(queue->tid());
}

}  // namespace

HAB WinInitialize([[maybe_unused]] ULONG flOptions) {
  OS2_TRACE(pm, WinInitialize, flOptions);
  if (tlsHab) return tlsHab;
  os2::gpi::setErrorHook(setLastError);
  os2::dos::setWaitingWork(paintWhileWaiting);
  // A task list that cannot lock would let a second copy of a program run
  // beside the first without either knowing: no session then.
  if (!os2::tasklist::storeUsable()) {
    setLastError(PMERR_NOT_IN_A_PM_SESSION);
    return NULLHANDLE;
  }
  if (!openDisplay()) {
    setLastError(PMERR_NOT_IN_A_PM_SESSION);
    return NULLHANDLE;
  }
  listenForSwitchRequests();
  tlsHab = 0x10000000u | nextHandle++;
  return tlsHab;
}

BOOL WinTerminate(HAB hab) {
  OS2_TRACE(pm, WinTerminate, hab);
  if (!validHab(hab)) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  if (currentQueue()) WinDestroyMsgQueue(currentQueue()->handle());
  tlsHab = NULLHANDLE;
  // A program that ends its session without a task-list entry lets the next look at the list go on.
  os2::tasklist::releaseSwitchListClaim(false);
  return TRUE;
}

ERRORID WinGetLastError([[maybe_unused]] HAB hab) {
  OS2_TRACE(pm, WinGetLastError, hab);
  return takeLastError();
}

HMQ WinCreateMsgQueue(HAB hab, [[maybe_unused]] LONG cmsg) {
  OS2_TRACE(pm, WinCreateMsgQueue, hab, cmsg);
  if (!validHab(hab)) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  if (currentQueue()) {
    setLastError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return NULLHANDLE;
  }
  auto queue = std::make_shared<MessageQueue>(0x20000000u | nextHandle++, currentTid());
  setCurrentQueue(queue);
  return queue->handle();
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  OS2_TRACE(pm, WinDestroyMsgQueue, hmq);
  MessageQueue* queue = currentQueue();
  if (!queue || hmq == NULLHANDLE || queue->handle() != hmq) {
    setLastError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  destroyWindowsOfThread(queue->tid());
  queue->close();
  setCurrentQueue(nullptr);
  return TRUE;
}
