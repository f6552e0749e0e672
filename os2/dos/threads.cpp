// Threads over pthreads, with the cooperative kill described in cancel.h.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/trace.h"
#include "os2/dos/waiting_work.h"

namespace os2::dos {

namespace {

// Run by threads blocked in DosWaitThread, between looks at the table; null means there is none.
std::atomic<WaitingWork> waitingWork{nullptr};
constexpr std::chrono::milliseconds kWorkInterval{20};

// Requested sizes are a minimum; small requests that suited the original
// system's frames are raised to what host libraries and sanitizers need.
constexpr size_t kMinimumStack = 1024 * 1024;

// Shared by the table and the running thread, so it outlives whichever lets go first.
struct ThreadRecord {
  TID tid = 0;
  PFNTHREAD body = nullptr;
  PVOID argument = nullptr;
  std::stop_source stop;
  pthread_t handle{};
  bool ended = false;  // guarded by the table's lock
};

// An entry stays after its thread has ended, until DosWaitThread takes it out and joins the
// thread. Numbers only count up and are not given out again when an entry goes.
struct ThreadTable {
  std::mutex lock;
  std::condition_variable_any endedSignal;
  std::map<TID, std::shared_ptr<ThreadRecord>> threads;
  TID nextTid = 2;  // 1 is the main thread
};

ThreadTable& table() {
  static ThreadTable& instance = *new ThreadTable;  // never destroyed: threads may outlive static destructors
  return instance;
}

// Null on the main thread and on threads not started by DosCreateThread: those report TID 1 and
// cannot be killed.
thread_local ThreadRecord* current = nullptr;

// Takes over the heap-held pointer that DosCreateThread passed, runs the body and then marks the
// record ended. A kill arrives here as an exception, after the body's destructors have run, and
// only then are the thread's streams closed.
void* threadStart(void* raw) {
  std::unique_ptr<std::shared_ptr<ThreadRecord>> holder(static_cast<std::shared_ptr<ThreadRecord>*>(raw));
  std::shared_ptr<ThreadRecord> record = *holder;
  current = record.get();
  try {
    record->body(record->argument);
  } catch (const ThreadKilled&) {
    noteThreadKilled();
    closeStreamsOf(record->tid);
  }
  current = nullptr;
  ThreadTable& t = table();
  {
    std::lock_guard guard(t.lock);
    // Set under the lock, so a waiter cannot check the flag and then miss the signal that follows.
    record->ended = true;
  }
  t.endedSignal.notify_all();
  return nullptr;
}

size_t stackSize(ULONG requested) {
  long page = sysconf(_SC_PAGESIZE);
  size_t size = std::max<size_t>(requested, kMinimumStack);
  // Rounds up to whole pages: with 4096-byte pages, 1048577 becomes 1052672.
  return (size + page - 1) / page * page;
}

}  // namespace

void cancelPoint() {
  // Holds back while another exception is unwinding, since a second one escaping a destructor
  // would terminate the process. The request stays set, so a later cancel point throws.
  if (current && current->stop.stop_requested() && std::uncaught_exceptions() == 0) throw ThreadKilled{};
}

std::stop_token currentStopToken() { return current ? current->stop.get_token() : std::stop_token{}; }

TID currentThreadId() { return current ? current->tid : 1; }

}  // namespace os2::dos

using os2::dos::cancelPoint;
using os2::dos::table;
using os2::dos::ThreadRecord;

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, PVOID param, ULONG flag, ULONG cbStack) {
  OS2_TRACE(dos, DosCreateThread, ptid, pfn, param, flag, cbStack);
  cancelPoint();
  // STACK_COMMITTED is accepted and has no effect; any other flag beyond CREATE_READY is refused.
  if (!ptid || !pfn || (flag & ~static_cast<ULONG>(STACK_COMMITTED)) != CREATE_READY)
    return ERROR_INVALID_PARAMETER;
  auto record = std::make_shared<ThreadRecord>();
  record->body = pfn;
  record->argument = param;

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  pthread_attr_setstacksize(&attributes, os2::dos::stackSize(cbStack));
  auto& t = table();
  // Held until the record is in the table, so a new thread that finishes at once cannot mark
  // itself ended before it is listed, and no waiter sees a handle not yet written.
  std::lock_guard guard(t.lock);
  record->tid = t.nextTid++;
  // pthread_create carries one raw pointer, so the shared pointer travels in a heap copy.
  // threadStart frees it, or the error path here does when no thread was made.
  auto* holder = new std::shared_ptr<ThreadRecord>(record);
  int error = pthread_create(&record->handle, &attributes, os2::dos::threadStart, holder);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete holder;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  t.threads[record->tid] = record;
  *ptid = record->tid;
  return NO_ERROR;
}

// Only asks: the thread goes on until it reaches a cancel point or a wait that watches its stop
// token. The main thread has no entry, so TID 1 is refused.
APIRET DosKillThread(TID tid) {
  OS2_TRACE(dos, DosKillThread, tid);
  cancelPoint();
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto found = t.threads.find(tid);
  if (found == t.threads.end() || found->second->ended) return ERROR_INVALID_THREADID;
  found->second->stop.request_stop();
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  OS2_TRACE(dos, DosWaitThread, ptid, option);
  cancelPoint();
  if (!ptid || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
  auto& t = table();
  TID self = os2::dos::currentThreadId();
  TID wanted = *ptid;
  std::shared_ptr<ThreadRecord> done;
  {
    std::unique_lock lock(t.lock);
    // Picks an ended thread other than the caller; for any thread (0), the lowest number wins, as
    // the map is ordered.
    auto candidate = [&]() -> bool {
      for (const auto& [tid, record] : t.threads) {
        if ((wanted == 0 || tid == wanted) && tid != self && record->ended) {
          done = record;
          return true;
        }
      }
      return false;
    };
    // The caller's own entry does not count: a started thread needs at least two entries to wait
    // for any.
    auto waitable = [&] {
      if (wanted == 0) return t.threads.size() > (t.threads.count(self) ? 1u : 0u);
      return wanted != self && t.threads.count(wanted) > 0;
    };
    if (!waitable()) return ERROR_INVALID_THREADID;
    if (!candidate()) {
      if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
      std::stop_token token = os2::dos::currentStopToken();
      auto over = [&] { return candidate() || !waitable(); };
      // Wakes at least every kWorkInterval to run the waiting work, and leaves when a thread is
      // found, none is left to wait for, or the caller is killed.
      while (!t.endedSignal.wait_for(lock, token, os2::dos::kWorkInterval, over) && !token.stop_requested()) {
        if (os2::dos::WaitingWork work = os2::dos::waitingWork.load()) {
          // Released while the work runs, so other threads can start, end and be waited for
          // meanwhile.
          lock.unlock();
          work();
          lock.lock();
        }
      }
      if (!done) {
        lock.unlock();
        cancelPoint();
        return ERROR_INVALID_THREADID;  // another waiter took it first
      }
    }
    // Removal under the lock claims the thread, so two waiters cannot join the same one.
    t.threads.erase(done->tid);
  }
  // Joined without the lock: the thread is marked ended but may still be on its way out of
  // threadStart.
  pthread_join(done->handle, nullptr);
  *ptid = done->tid;
  return NO_ERROR;
}

void os2::dos::setWaitingWork(WaitingWork work) { waitingWork.store(work); }

VOID DosTestCancel() {
  OS2_TRACE(dos, DosTestCancel);
  cancelPoint();
}
