// The PMSHAPI task-list calls over the shared store of switch_store.h.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "os2/dos.h"
#include "os2/dos/trace.h"
#include "os2/shl.h"
#include "os2/tasklist/switch_claim.h"
#include "os2/tasklist/switch_listener.h"
#include "os2/tasklist/switch_store.h"

using namespace os2::tasklist;

// With a null `pswblk` the result is the number of live entries; with a buffer it is the number
// copied, so room for two of five entries gives 2.
ULONG WinQuerySwitchList([[maybe_unused]] HAB hab, PSWBLOCK pswblk, ULONG usDataLength) {
  OS2_TRACE(tasklist, WinQuerySwitchList, hab, pswblk, usDataLength);
  claimSwitchList();
  const std::vector<SwitchRecord> records = liveRecords();
  if (!pswblk) return static_cast<ULONG>(records.size());
  // A shorter buffer cannot take the count, and the unsigned subtraction below would wrap round to
  // a huge room.
  if (usDataLength < sizeof(ULONG)) return 0;
  // The block: a count, then as many whole entries as the buffer holds.
  const size_t room = (usDataLength - sizeof(ULONG)) / sizeof(SWENTRY);
  const size_t count = std::min(room, records.size());
  auto* bytes = reinterpret_cast<unsigned char*>(pswblk);
  for (size_t i = 0; i < count; ++i) {
    const SWENTRY entry{records[i].handle, records[i].control};
    std::memcpy(bytes + offsetof(SWBLOCK, aswentry) + i * sizeof(SWENTRY), &entry, sizeof entry);
  }
  pswblk->cswentry = static_cast<ULONG>(count);
  return static_cast<ULONG>(count);
}

ULONG WinSwitchToProgram(HSWITCH hswitch) {
  OS2_TRACE(tasklist, WinSwitchToProgram, hswitch);
  SwitchRecord record;
  // A dead owner's entry file stays until some process next runs liveRecords(), so finding the
  // file is not enough.
  if (!readRecord(hswitch, &record) || !isAlive(record.owner)) return ERROR_INVALID_HANDLE;
  return sendSwitchRequest(record.owner, hswitch) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl) {
  OS2_TRACE(tasklist, WinAddSwitchEntry, pswctl);
  if (!pswctl) return NULLHANDLE;
  SwitchRecord record;
  record.control = *pswctl;
  // The caller's title may fill the whole array; ending it here bounds it for whoever reads the
  // record.
  record.control.szSwtitle[sizeof record.control.szSwtitle - 1] = '\0';
  record.owner = selfIdentity();
  // Without a listener the entry still counts; only switching to it fails.
  startSwitchListener();
  record.handle = allocateHandle();
  // Written only after the listener was started, so that a process that finds the entry can
  // already reach its owner.
  bool added = record.handle != NULLHANDLE && writeRecord(record);
  // Runs on failure too, or other processes' looks at the list would go on waiting for this one.
  releaseSwitchListClaim(added);
  return added ? record.handle : NULLHANDLE;
}

ULONG WinRemoveSwitchEntry(HSWITCH hswitch) {
  OS2_TRACE(tasklist, WinRemoveSwitchEntry, hswitch);
  return removeRecord(hswitch) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
