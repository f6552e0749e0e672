// DosQueryPathInfo.
#include <cstring>

#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/file_status.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/trace.h"

// Maps the path once, then answers from that mapping: the full name needs no existing file, while
// the standard level needs one and reports its status.
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
  OS2_TRACE(dos, DosQueryPathInfo, pszPathName, ulInfoLevel, pInfoBuf, cbInfoBuf);
  os2::dos::cancelPoint();
  if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYFULLNAME) return ERROR_INVALID_LEVEL;
  if (!pInfoBuf) return ERROR_INVALID_PARAMETER;
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszPathName, mapped);
  if (rc != NO_ERROR) return rc;

  if (ulInfoLevel == FIL_QUERYFULLNAME) {
    // The ending zero counts: "C:\" needs 4 bytes.
    if (cbInfoBuf < mapped.fullName.size() + 1) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pInfoBuf, mapped.fullName.c_str(), mapped.fullName.size() + 1);
    return NO_ERROR;
  }
  // Tested before existence, so a short buffer gives ERROR_BUFFER_OVERFLOW even for a missing
  // file.
  if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  if (!mapped.exists) return missingCode(mapped);
  os2::dos::FileStatus status;
  // The mapping's own statx is reused; a drive's root, or a link whose target gave no status, has
  // none and is queried here.
  if (mapped.statusKnown) {
    os2::dos::fileStatusFrom(mapped.status, status);
  } else if (rc = os2::dos::queryFileStatus(mapped.hostPath, status); rc != NO_ERROR) {
    return rc;
  }
  FILESTATUS3 out{};
  os2::dos::copyTo(status, out);
  std::memcpy(pInfoBuf, &out, sizeof out);
  return NO_ERROR;
}
