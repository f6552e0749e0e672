/*
 * Splits a send in two: the constructor looks up the window and either calls its procedure
 * directly or queues the message, and answer() collects the result.
 */
#include "os2/pm/send_ahead.h"

#include "os2/pm/dispatch.h"
#include "os2/pm/tree.h"

namespace os2::pm {

SendAhead::SendAhead(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) : message_{hwnd, msg, mp1, mp2} {
  std::shared_ptr<MessageQueue> receiver;
  ULONG tid = 0;
  {
    // This scope drops the tree lock, which is not recursive, before any window procedure runs.
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return;
    receiver = window->queue;
    tid = window->tid;
  }
  if (tid == currentTid()) {
    message_.result = callWindowProc(hwnd, msg, mp1, mp2);
    return;
  }
  own_ = currentQueue();
  message_.senderLock = &lock_;
  message_.senderWake = &wake_;
  // Set only when the queue accepted the message; otherwise answer() returns the initial null
  // result without waiting.
  if (receiver && receiver->handOver(message_, own_)) receiver_ = std::move(receiver);
}

MRESULT SendAhead::answer() {
  if (receiver_) {
    // Taken now, as a kill in the wait leaves without it.
    std::shared_ptr<MessageQueue> receiver = std::move(receiver_);
    message_.result = receiver->awaitAnswer(message_, own_);
  }
  return message_.result;
}

}  // namespace os2::pm
