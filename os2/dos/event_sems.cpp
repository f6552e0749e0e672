// Event semaphores: a table of 32-bit handles that are never reused, so a
// stale handle is always refused.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/trace.h"

namespace {

// `lock` guards posted, postCount and waiters. The name is set before the semaphore enters the
// table and does not change after that, so reading it needs only the table's lock. The _any
// variant of the condition variable is the one whose waits accept a stop token.
struct EventSem {
  std::mutex lock;
  std::condition_variable_any changed;
  bool posted = false;
  ULONG postCount = 0;
  int waiters = 0;
  int opens = 1;  // guarded by the table's lock
  std::string name;
};

// Where both locks are needed, in DosCloseEventSem, the table's is taken first; any new code must
// keep that order.
struct SemTable {
  std::mutex lock;
  std::map<HEV, std::shared_ptr<EventSem>> sems;
  HEV next = 0x00010001;
};

SemTable& table() {
  static SemTable& instance = *new SemTable;  // never destroyed: threads may outlive static destructors
  return instance;
}

// The returned pointer shares ownership, so a semaphore closed by another thread meanwhile stays
// valid until the caller is done with it.
std::shared_ptr<EventSem> find(HEV hev) {
  SemTable& t = table();
  std::lock_guard guard(t.lock);
  auto found = t.sems.find(hev);
  return found == t.sems.end() ? nullptr : found->second;
}

bool validName(const std::string& name) {
  const std::string prefix = "\\SEM32\\";
  // The prefix alone, 7 characters, is no name; "\SEM32\A" is the shortest form accepted.
  return name.size() > prefix.size() && name.size() < CCHMAXPATH &&
         os2::dos::sameName(name.substr(0, prefix.size()), prefix);
}

}  // namespace

using os2::dos::cancelPoint;

APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
  OS2_TRACE(dos, DosCreateEventSem, pszName, phev, flAttr, fState);
  cancelPoint();
  if (!phev || (flAttr & ~static_cast<ULONG>(DC_SEM_SHARED))) return ERROR_INVALID_PARAMETER;
  std::string name = pszName ? pszName : "";
  // A null name makes an unnamed semaphore, but an empty string is refused.
  if (pszName && !validName(name)) return ERROR_INVALID_NAME;
  auto sem = std::make_shared<EventSem>();
  sem->posted = fState != FALSE;
  sem->name = name;
  SemTable& t = table();
  // Held from the search to the insertion, so that two threads cannot both create the same name.
  std::lock_guard guard(t.lock);
  for (const auto& [handle, other] : t.sems) {
    if (!name.empty() && os2::dos::sameName(other->name, name)) return ERROR_DUPLICATE_NAME;
  }
  HEV handle = t.next++;
  t.sems[handle] = sem;
  *phev = handle;
  return NO_ERROR;
}

APIRET DosOpenEventSem(PCSZ pszName, PHEV phev) {
  OS2_TRACE(dos, DosOpenEventSem, pszName, phev);
  cancelPoint();
  if (!phev) return ERROR_INVALID_PARAMETER;
  SemTable& t = table();
  std::lock_guard guard(t.lock);
  // Without a name *phev is an input: the handle to open once more.
  if (!pszName) {
    auto found = t.sems.find(*phev);
    if (found == t.sems.end()) return ERROR_INVALID_HANDLE;
    ++found->second->opens;
    return NO_ERROR;
  }
  for (const auto& [handle, sem] : t.sems) {
    // Unnamed semaphores are skipped, or an empty pszName would match one of them.
    if (!sem->name.empty() && os2::dos::sameName(sem->name, pszName)) {
      ++sem->opens;
      *phev = handle;
      return NO_ERROR;
    }
  }
  return ERROR_SEM_NOT_FOUND;
}

APIRET DosPostEventSem(HEV hev) {
  OS2_TRACE(dos, DosPostEventSem, hev);
  cancelPoint();
  auto sem = find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  bool already;
  {
    // Setting posted under the lock keeps a waiter from missing the wakeup between its test and
    // its sleep.
    std::lock_guard guard(sem->lock);
    already = sem->posted;
    sem->posted = true;
    // Posts to an already posted semaphore count too: after three posts the next reset reports 3.
    ++sem->postCount;
  }
  sem->changed.notify_all();
  return already ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
  OS2_TRACE(dos, DosResetEventSem, hev, pulPostCt);
  cancelPoint();
  auto sem = find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard guard(sem->lock);
  // Stored before the test, so the caller gets a count, 0, even with ERROR_ALREADY_RESET.
  if (pulPostCt) *pulPostCt = sem->postCount;
  if (!sem->posted) return ERROR_ALREADY_RESET;
  sem->posted = false;
  sem->postCount = 0;
  return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  OS2_TRACE(dos, DosWaitEventSem, hev, ulTimeout);
  cancelPoint();
  auto sem = find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::unique_lock lock(sem->lock);
  if (!sem->posted && ulTimeout != SEM_IMMEDIATE_RETURN) {
    std::stop_token token = os2::dos::currentStopToken();
    auto posted = [&] { return sem->posted; };
    // Counted under the lock that the wait releases, so DosCloseEventSem can see the sleeping
    // thread.
    ++sem->waiters;
    if (ulTimeout == SEM_INDEFINITE_WAIT) {
      sem->changed.wait(lock, token, posted);
    } else {
      sem->changed.wait_for(lock, token, std::chrono::milliseconds(ulTimeout), posted);
    }
    --sem->waiters;
  }
  // The wait returns with the lock held, so no reset can slip in before this read. False means
  // that the time ran out, a stop was requested or the caller would not wait.
  bool posted = sem->posted;
  // Released first, so that cancelPoint does not run with the semaphore locked; it comes before
  // the result because a stop request may be what ended the wait.
  lock.unlock();
  cancelPoint();
  return posted ? NO_ERROR : ERROR_TIMEOUT;
}

APIRET DosCloseEventSem(HEV hev) {
  OS2_TRACE(dos, DosCloseEventSem, hev);
  cancelPoint();
  SemTable& t = table();
  std::lock_guard guard(t.lock);
  auto found = t.sems.find(hev);
  if (found == t.sems.end()) return ERROR_INVALID_HANDLE;
  {
    // The inner block releases this lock before the erase below, which may destroy the semaphore
    // and its mutex.
    std::lock_guard semGuard(found->second->lock);
    // One waiter blocks the close even when other opens remain, and the open count is left
    // unchanged.
    if (found->second->waiters > 0) return ERROR_SEM_BUSY;
  }
  // Creation counts as the first open, so a semaphore created and opened once more goes away at
  // the second close.
  if (--found->second->opens == 0) t.sems.erase(found);
  return NO_ERROR;
}
