#include "os2/pm/queue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "hostio/fork_generation.h"
#include "os2/dos/cancel.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/paint.h"

namespace os2::pm {
namespace {

// A thread that ends without WinDestroyMsgQueue (a killed one, say) closes
// its queue on the way out, so that nobody waits for ever for an answer from
// it and later posts fail.
struct ThreadQueue {
  std::shared_ptr<MessageQueue> queue;
  ~ThreadQueue() {
    if (queue) queue->close();
  }
};

thread_local ThreadQueue tlsQueue;

// A thread's id, asked of the system once per thread (it is asked on every
// message); a forked child asks again, its thread having another id.
struct KnownTid {
  unsigned generation = 0;
  ULONG tid = 0;
};
thread_local KnownTid knownTid;

bool passes(const QMSG& qmsg, HWND filter, ULONG first, ULONG last) {
  if (filter != NULLHANDLE && qmsg.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  return qmsg.msg >= first && qmsg.msg <= last;
}

}  // namespace

void InputToken::signal() {
  std::lock_guard guard(lock);
  done = true;
  changed.notify_all();
}

MessageQueue* currentQueue() { return tlsQueue.queue.get(); }
std::shared_ptr<MessageQueue> currentQueueShared() { return tlsQueue.queue; }
void setCurrentQueue(std::shared_ptr<MessageQueue> queue) { tlsQueue.queue = std::move(queue); }
ULONG currentTid() {
  const unsigned generation = hostio::forkGeneration();
  if (knownTid.generation != generation) knownTid = {generation, ULONG(syscall(SYS_gettid))};
  return knownTid.tid;
}

bool MessageQueue::post(const QMSG& qmsg, std::shared_ptr<InputToken> token) {
  {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    posted_.push_back({qmsg, std::move(token)});
  }
  // Woken after the lock is let go, so that the receiver need not wait for it
  // once more (the caller holds the queue, which lives on meanwhile).
  wake_.notify_all();
  return true;
}

MRESULT MessageQueue::send(SentMessage& message, MessageQueue* own) {
  std::mutex localLock;
  std::condition_variable_any localWake;
  if (!own) {
    message.senderLock = &localLock;
    message.senderWake = &localWake;
  }
  if (!handOver(message, own)) return nullptr;
  return awaitAnswer(message, own);
}

bool MessageQueue::handOver(SentMessage& message, MessageQueue* own) {
  if (own) {
    message.senderLock = &own->lock_;
    message.senderWake = &own->wake_;
  }
  std::lock_guard guard(lock_);
  if (closed_) return false;
  sent_.push_back(&message);
  wake_.notify_all();
  return true;
}

MRESULT MessageQueue::awaitAnswer(SentMessage& message, MessageQueue* own) {
  // The receiver may reach `message` until it answers: leaving early, by a
  // kill, withdraws it first.
  struct Withdraw {
    MessageQueue* receiver;
    SentMessage& message;
    MessageQueue* own;
    bool answered = false;
    ~Withdraw() {
      if (!answered) receiver->withdraw(message, own);
    }
  } withdraw{this, message, own};
  std::stop_token stop = os2::dos::currentStopToken();
  std::unique_lock guard(*message.senderLock);
  while (!message.done) {
    if (own && !own->sent_.empty()) {
      guard.unlock();
      own->handleSent();
      guard.lock();
      continue;
    }
    message.senderWake->wait(guard, stop, [&] { return message.done || (own && !own->sent_.empty()); });
    if (!message.done && stop.stop_requested()) {
      guard.unlock();
      os2::dos::cancelPoint();  // quiet while an exception is in flight: then wait on for the answer
      guard.lock();
      stop = {};
    }
  }
  withdraw.answered = true;
  return message.result;
}

void MessageQueue::withdraw(SentMessage& message, MessageQueue* own) {
  {
    std::lock_guard guard(lock_);
    auto it = std::find(sent_.begin(), sent_.end(), &message);
    if (it != sent_.end()) {
      sent_.erase(it);
      return;
    }
  }
  // Taken already: its answer comes. What is sent to this thread meanwhile
  // gets 0, as this thread is on its way out.
  std::unique_lock guard(*message.senderLock);
  while (!message.done) {
    if (own && !own->sent_.empty()) {
      guard.unlock();
      own->refuseSent();
      guard.lock();
      continue;
    }
    message.senderWake->wait(guard);
  }
}

void MessageQueue::refuseSent() {
  SentMessage* message;
  while (takeSent(message)) reply(*message, nullptr);
}

bool MessageQueue::takeSent(SentMessage*& message) {
  std::lock_guard guard(lock_);
  if (sent_.empty()) return false;
  message = sent_.front();
  sent_.pop_front();
  return true;
}

void MessageQueue::reply(SentMessage& message, MRESULT result) {
  std::lock_guard guard(*message.senderLock);
  message.result = result;
  message.done = true;
  message.senderWake->notify_all();
}

void MessageQueue::handleSent() {
  SentMessage* message;
  while (takeSent(message)) {
    // The sender hears back even when this thread is killed inside the
    // procedure: it gets 0 from the unwind.
    struct Answer {
      MessageQueue* queue;
      SentMessage* message;
      MRESULT result = nullptr;
      ~Answer() { queue->reply(*message, result); }
    } answer{this, message};
    answer.result = callWindowProc(message->hwnd, message->msg, message->mp1, message->mp2);
  }
}

void MessageQueue::settleInput() {
  for (auto& token : unsettled_) token->signal();
  unsettled_.clear();
}

void MessageQueue::get(QMSG& qmsg, HWND filter, ULONG first, ULONG last) {
  std::unique_lock guard(lock_);
  for (;;) {
    if (!sent_.empty()) {
      guard.unlock();
      handleSent();
      guard.lock();
      continue;
    }
    auto it = std::find_if(posted_.begin(), posted_.end(),
                           [&](const Posted& p) { return passes(p.qmsg, filter, first, last); });
    if (it != posted_.end()) {
      qmsg = it->qmsg;
      if (it->token) unsettled_.push_back(std::move(it->token));
      posted_.erase(it);
      return;
    }
    // Painting comes after every message, and before input counts as handled,
    // so that what a person sees is there once it does.
    if (paintPending_) {
      paintPending_ = false;
      guard.unlock();
      paintDirty(tid_);
      guard.lock();
      continue;
    }
    if (!unsettled_.empty()) {
      // Nothing left to do: the input so far has had its effect, on screen too.
      guard.unlock();
      settleInput();
      guard.lock();
      continue;
    }
    if (wakeups_ > 0) {
      --wakeups_;
      qmsg = QMSG{};  // WM_NULL: look at your state again
      return;
    }
    // A killed thread ends here (os2/dos/cancel.h): the unwind releases the lock.
    os2::dos::cancellableWait(wake_, guard, [&] {
      return !sent_.empty() || paintPending_ || !unsettled_.empty() || wakeups_ > 0 ||
             std::any_of(posted_.begin(), posted_.end(),
                         [&](const Posted& p) { return passes(p.qmsg, filter, first, last); });
    });
  }
}

void MessageQueue::wake() {
  std::lock_guard guard(lock_);
  ++wakeups_;
  wake_.notify_all();
}

void MessageQueue::requestPaint() {
  std::lock_guard guard(lock_);
  paintPending_ = true;
  wake_.notify_all();
}

void MessageQueue::close() {
  std::deque<SentMessage*> pending;
  std::deque<Posted> dropped;
  {
    std::lock_guard guard(lock_);
    closed_ = true;
    pending.swap(sent_);
    dropped.swap(posted_);
  }
  for (SentMessage* message : pending) reply(*message, nullptr);
  for (Posted& p : dropped) {
    if (p.token) p.token->signal();
  }
  settleInput();
}

}  // namespace os2::pm
