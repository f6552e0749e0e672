// DosQueryFSInfo at level FSIL_ALLOC.
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/fs_allocation.h"
#include "os2/dos/platform.h"
#include "os2/dos/trace.h"

namespace {

// The record as the system lays it out: 18 bytes, no padding.
constexpr ULONG kFsAllocateSize = 4 * sizeof(ULONG) + sizeof(USHORT);

}  // namespace

namespace os2::dos {

// The unit starts as the host's block, or as one sector for blocks under 512 bytes. With 4096-byte
// blocks it is 8 sectors, which makes 100 GiB 26214400 units; 16 TiB would need 4294967296, one
// too many for 32 bits, so the unit doubles to 16 sectors and the count is 2147483648.
FSALLOCATE allocationFor(unsigned long long totalBytes, unsigned long long freeBytes,
                         unsigned long long blockBytes) {
  constexpr unsigned long long kSector = 512;
  unsigned long long sectorsPerUnit = blockBytes >= kSector ? blockBytes / kSector : 1;
  while (totalBytes / (sectorsPerUnit * kSector) > 0xFFFFFFFFull) sectorsPerUnit *= 2;
  FSALLOCATE out{};
  out.idFileSystem = 0;
  out.cSectorUnit = ULONG(sectorsPerUnit);
  out.cUnit = ULONG(totalBytes / (sectorsPerUnit * kSector));
  // The loop tests only the total; this count fits too as long as freeBytes is not larger.
  out.cUnitAvail = ULONG(freeBytes / (sectorsPerUnit * kSector));
  out.cbSector = USHORT(kSector);
  return out;
}

}  // namespace os2::dos

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
  OS2_TRACE(dos, DosQueryFSInfo, disknum, infolevel, pBuf, cbBuf);
  os2::dos::cancelPoint();
  if (infolevel != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  if (!pBuf) return ERROR_INVALID_PARAMETER;
  // Compares with the 18 bytes copied below, not with sizeof(FSALLOCATE), which alignment may pad.
  if (cbBuf < kFsAllocateSize) return ERROR_BUFFER_OVERFLOW;
  // 0 asks for the current drive. A number above 26 becomes 0 before the conversion to int, where
  // a large one could change its value.
  int drive = disknum == 0 ? os2::dos::currentDrive() : int(disknum > 26 ? 0 : disknum);
  os2::dos::DriveState state = os2::dos::driveState(drive);
  if (!state.mapped) return ERROR_INVALID_DRIVE;
  struct statvfs info {};
  if (statvfs(state.hostRoot.c_str(), &info) != 0)
    return errno == ENOENT ? ERROR_NOT_READY : os2::dos::apiretFromErrno(errno);

  // statvfs counts its blocks in units of f_frsize; f_bsize is used when that is reported as 0.
  unsigned long long blockBytes = info.f_frsize ? info.f_frsize : info.f_bsize;
  FSALLOCATE out =
      os2::dos::allocationFor(static_cast<unsigned long long>(info.f_blocks) * blockBytes,
                              static_cast<unsigned long long>(info.f_bavail) * blockBytes, blockBytes);
  // Field by field: the caller's record may be the 18 bytes that the system defines.
  char* bytes = static_cast<char*>(pBuf);
  std::memcpy(bytes, &out.idFileSystem, 4);
  std::memcpy(bytes + 4, &out.cSectorUnit, 4);
  std::memcpy(bytes + 8, &out.cUnit, 4);
  std::memcpy(bytes + 12, &out.cUnitAvail, 4);
  std::memcpy(bytes + 16, &out.cbSector, 2);
  return NO_ERROR;
}
