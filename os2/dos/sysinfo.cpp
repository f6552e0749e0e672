// DosQuerySysInfo and DosSleep.
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/platform.h"
#include "os2/dos/trace.h"

namespace {

// Sizes past 32 bits read as the largest ULONG instead of wrapping: 4 GiB gives 0xFFFFFFFF, not 0.
ULONG clampToUlong(unsigned long long value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(value); }

// Gathers the memory figures and both clocks on every call, whichever index is asked for. An index
// without a case gives 0, not an error.
ULONG sysValue(ULONG index) {
  using namespace std::chrono;
  struct sysinfo memory {};
  sysinfo(&memory);
  // The sysinfo counts are in units of mem_unit bytes; a zero unit is taken as single bytes.
  unsigned long long unit = memory.mem_unit ? memory.mem_unit : 1;
  auto sinceBoot = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  auto epochSeconds = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  switch (index) {
    case QSV_MAX_PATH_LENGTH:
      return CCHMAXPATH;
    case QSV_MAX_TEXT_SESSIONS:
    case QSV_MAX_PM_SESSIONS:
    case QSV_MAX_VDM_SESSIONS:
      return 16;
    case QSV_BOOT_DRIVE:
      return os2::dos::kBootDrive;
    case QSV_DYN_PRI_VARIATION:
      return 1;
    case QSV_MAX_WAIT:
      return 3;
    case QSV_MIN_SLICE:
      return 32;
    case QSV_MAX_SLICE:
      return 248;
    case QSV_PAGE_SIZE:
      return ULONG(sysconf(_SC_PAGESIZE));
    case QSV_VERSION_MAJOR:
      return 20;
    case QSV_VERSION_MINOR:
      return 45;
    case QSV_VERSION_REVISION:
      return 0;
    case QSV_MS_COUNT:
      // Keeps the low 32 bits, so the count starts again from 0 after 2^32 ms, about 49.7 days.
      return ULONG(sinceBoot);
    case QSV_TIME_LOW:
      return ULONG(epochSeconds);
    case QSV_TIME_HIGH:
      // The upper half of the same seconds count whose lower half is QSV_TIME_LOW.
      return ULONG(static_cast<unsigned long long>(epochSeconds) >> 32);
    case QSV_TOTPHYSMEM:
    case QSV_TOTRESMEM:
      return clampToUlong(memory.totalram * unit);
    case QSV_TOTAVAILMEM:
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM:
      return clampToUlong(memory.freeram * unit);
    case QSV_TIMER_INTERVAL:
      return 310;  // tenths of a millisecond
    case QSV_MAX_COMP_LENGTH:
      return CCHMAXPATHCOMP - 1;
    default:
      return 0;
  }
}

}  // namespace

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  OS2_TRACE(dos, DosQuerySysInfo, iStart, iLast, pBuf, cbBuf);
  os2::dos::cancelPoint();
  if (!pBuf || iStart < 1 || iLast < iStart || iLast > QSV_MAX) return ERROR_INVALID_PARAMETER;
  ULONG count = iLast - iStart + 1;
  // Both ends count: indexes 5 to 7 are three values and need 12 bytes. A buffer too small is left
  // untouched.
  if (cbBuf < count * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  for (ULONG i = 0; i < count; ++i) {
    ULONG value = sysValue(iStart + i);
    // Copied bytewise, so the caller's buffer need not be aligned for ULONG.
    std::memcpy(static_cast<char*>(pBuf) + i * sizeof(ULONG), &value, sizeof value);
  }
  return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
  OS2_TRACE(dos, DosSleep, msec);
  os2::dos::cancelPoint();
  if (msec == 0) {
    // A zero sleep only gives up the rest of the time slice.
    sched_yield();
    return NO_ERROR;
  }
  // A kill ends the sleep at once.
  std::mutex lock;
  std::condition_variable_any never;
  std::unique_lock guard(lock);
  // Nothing notifies this variable and the predicate stays false, so only the timeout or a stop
  // request ends the wait. A thread without a record has an empty token and sleeps the full time.
  never.wait_for(guard, os2::dos::currentStopToken(), std::chrono::milliseconds(msec), [] { return false; });
  guard.unlock();
  // Turns a stop that cut the sleep short into the ThreadKilled exception.
  os2::dos::cancelPoint();
  return NO_ERROR;
}
