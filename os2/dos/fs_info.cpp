// DosQueryFSInfo at level FSIL_ALLOC.
#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/platform.h"

namespace {

// The record as the system lays it out: 18 bytes, no padding.
constexpr ULONG kFsAllocateSize = 4 * sizeof(ULONG) + sizeof(USHORT);

}  // namespace

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
  os2::dos::cancelPoint();
  if (infolevel != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  if (!pBuf) return ERROR_INVALID_PARAMETER;
  if (cbBuf < kFsAllocateSize) return ERROR_BUFFER_OVERFLOW;
  int drive = disknum == 0 ? os2::dos::currentDrive() : int(disknum > 26 ? 0 : disknum);
  os2::dos::DriveState state = os2::dos::driveState(drive);
  if (!state.mapped) return ERROR_INVALID_DRIVE;
  struct statvfs info {};
  if (statvfs(state.hostRoot.c_str(), &info) != 0)
    return errno == ENOENT ? ERROR_NOT_READY : os2::dos::apiretFromErrno(errno);

  // Units of sectors: grow the unit until both counts fit in 32 bits, so
  // drives beyond 4 GiB units report their true size.
  constexpr unsigned long long kSector = 512;
  unsigned long long unitBytes = info.f_frsize ? info.f_frsize : info.f_bsize;
  unsigned long long totalBytes = static_cast<unsigned long long>(info.f_blocks) * unitBytes;
  unsigned long long freeBytes = static_cast<unsigned long long>(info.f_bavail) * unitBytes;
  unsigned long long sectorsPerUnit = unitBytes >= kSector ? unitBytes / kSector : 1;
  while (totalBytes / (sectorsPerUnit * kSector) > 0xFFFFFFFFull) sectorsPerUnit *= 2;
  ULONG units = ULONG(totalBytes / (sectorsPerUnit * kSector));
  ULONG available = ULONG(freeBytes / (sectorsPerUnit * kSector));

  FSALLOCATE out{};
  out.idFileSystem = 0;
  out.cSectorUnit = ULONG(sectorsPerUnit);
  out.cUnit = units;
  out.cUnitAvail = available;
  out.cbSector = USHORT(kSector);
  // Field by field: the caller's record may be the 18 bytes that the system defines.
  char* bytes = static_cast<char*>(pBuf);
  std::memcpy(bytes, &out.idFileSystem, 4);
  std::memcpy(bytes + 4, &out.cSectorUnit, 4);
  std::memcpy(bytes + 8, &out.cUnit, 4);
  std::memcpy(bytes + 12, &out.cUnitAvail, 4);
  std::memcpy(bytes + 16, &out.cbSector, 2);
  return NO_ERROR;
}
