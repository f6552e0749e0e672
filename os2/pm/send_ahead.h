// A message sent to another thread's window now, whose answer the sender
// takes later, working meanwhile: what WinSendMsg does, in two steps.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "os2/os2def.h"
#include "os2/pm/queue.h"

namespace os2::pm {

class SendAhead {
 public:
  // A window of the sender's own thread handles the message at once.
  SendAhead(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  // Takes the answer if it was not taken: the receiver may still reach the message.
  ~SendAhead() { answer(); }
  SendAhead(const SendAhead&) = delete;
  SendAhead& operator=(const SendAhead&) = delete;

  // Waits for the answer as WinSendMsg does (0 for a window that is gone).
  MRESULT answer();

 private:
  SentMessage message_;
  std::shared_ptr<MessageQueue> receiver_;  // while the answer is due
  MessageQueue* own_ = nullptr;
  std::mutex lock_;  // for a sender without a queue of its own
  std::condition_variable_any wake_;
};

}  // namespace os2::pm
