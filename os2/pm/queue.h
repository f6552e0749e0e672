// A thread's message queue: posted messages in order, and the messages other
// threads send, which are handled whenever the thread waits for either.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "os2/win.h"

namespace os2::pm {

// Signalled once the input message has been dealt with: its thread has run
// out of messages to handle (whatever the input caused has happened), or a
// modal loop on that thread has ended (a worker thread that answered a
// message box goes back to work, not to its queue).
struct InputToken {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  void signal();
};

// A message another thread sends; lives on the sender's stack.
struct SentMessage {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  MRESULT result = nullptr;
  bool done = false;  // guarded by the sender's lock
  std::mutex* senderLock;
  std::condition_variable_any* senderWake;
};

class MessageQueue {
 public:
  MessageQueue(HMQ handle, ULONG tid) : handle_(handle), tid_(tid) {}

  HMQ handle() const { return handle_; }
  ULONG tid() const { return tid_; }

  // From any thread. False once the queue is closed.
  bool post(const QMSG& qmsg, std::shared_ptr<InputToken> token = nullptr);
  // From another thread: hands the message over and waits until handled,
  // handling meanwhile what is sent to `own` (the sender's queue, may be null);
  // a kill of the sender ends the wait and takes the message back.
  MRESULT send(SentMessage& message, MessageQueue* own);
  // The same in two steps, so that the sender can work meanwhile: hand the
  // message over (false once the queue is closed), then wait for its answer.
  bool handOver(SentMessage& message, MessageQueue* own);
  MRESULT awaitAnswer(SentMessage& message, MessageQueue* own);

  // On the owning thread: the next posted message that passes the filter,
  // handling sent messages while it waits. Blocks.
  void get(QMSG& qmsg, HWND filter, ULONG first, ULONG last);
  // The input taken so far counts as handled; see InputToken.
  void settleInput();
  // Handles the messages sent to this thread so far.
  void handleSent();
  // Wakes the owning thread so that it looks at its state again.
  void wake();
  // Asks the owning thread to paint once it is idle.
  void requestPaint();
  // Ends the queue: pending senders get 0, later posts fail.
  void close();

 private:
  bool takeSent(SentMessage*& message);
  void reply(SentMessage& message, MRESULT result);
  // For a sender that leaves send() early (killed): takes the message back,
  // or waits for the answer once this queue's thread has it.
  void withdraw(SentMessage& message, MessageQueue* own);
  // Answers 0 to every message sent to this thread so far, without handling it.
  void refuseSent();

  struct Posted {
    QMSG qmsg;
    std::shared_ptr<InputToken> token;
  };

  HMQ handle_;
  ULONG tid_;
  std::mutex lock_;
  // Any-lock form, so that a wait of a killed thread wakes and ends it.
  std::condition_variable_any wake_;
  std::deque<Posted> posted_;
  std::deque<SentMessage*> sent_;
  std::vector<std::shared_ptr<InputToken>> unsettled_;  // input taken, not yet reported handled
  bool closed_ = false;
  bool paintPending_ = false;
  unsigned wakeups_ = 0;
};

// The queue of the calling thread, or null.
MessageQueue* currentQueue();
std::shared_ptr<MessageQueue> currentQueueShared();
void setCurrentQueue(std::shared_ptr<MessageQueue> queue);
ULONG currentTid();

}  // namespace os2::pm
