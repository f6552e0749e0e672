// The current drive and the current directory of every drive.
#include <cstring>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/platform.h"
#include "os2/dos/trace.h"

using os2::dos::cancelPoint;

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  OS2_TRACE(dos, DosQueryCurrentDisk, pdisknum, plogical);
  cancelPoint();
  if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
  *pdisknum = ULONG(os2::dos::currentDrive());
  *plogical = os2::dos::mappedDriveMask();
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  OS2_TRACE(dos, DosQueryCurrentDir, disknum, pBuf, pcbBuf);
  cancelPoint();
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  // Zero asks for the current drive. A number above 26 becomes 0 while still unsigned, so a huge
  // value cannot turn negative in the conversion to int.
  int drive = disknum == 0 ? os2::dos::currentDrive() : int(disknum > 26 ? 0 : disknum);
  os2::dos::DriveState state = os2::dos::driveState(drive);
  if (!state.mapped) return ERROR_INVALID_DRIVE;
  // The count includes the terminating zero: "OS2\APPS" needs 9 bytes. With room for 8, or with no
  // buffer at all, the caller gets 9 in *pcbBuf and can ask again; on success *pcbBuf stays as it
  // was.
  ULONG needed = ULONG(state.currentDir.size() + 1);
  if (!pBuf || *pcbBuf < needed) {
    *pcbBuf = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, state.currentDir.c_str(), needed);
  return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum) {
  OS2_TRACE(dos, DosSetDefaultDisk, disknum);
  cancelPoint();
  if (disknum < 1 || disknum > 26 || !os2::dos::setCurrentDrive(int(disknum))) return ERROR_INVALID_DRIVE;
  return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
  OS2_TRACE(dos, DosSetCurrentDir, pszDir);
  cancelPoint();
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszDir, mapped);
  if (rc != NO_ERROR) return rc;
  // A plain file is refused with the same code as a missing name. The change applies to the drive
  // of the mapped path and does not select that drive.
  if (!mapped.exists || !mapped.isDirectory) return ERROR_PATH_NOT_FOUND;
  // fullName is "X:\" followed by the directory.
  os2::dos::setCurrentDir(mapped.drive, mapped.fullName.substr(3));
  return NO_ERROR;
}
