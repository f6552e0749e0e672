// DosResetBuffer: what the process wrote, on the disk. Each file system
// written on is flushed whole (syncfs), one call each however many files went
// there (hostio/written_file_systems.h).
#include "hostio/written_file_systems.h"
#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"
#include "os2/dos/trace.h"

APIRET DosResetBuffer(HFILE hFile) {
  OS2_TRACE(dos, DosResetBuffer, hFile);
  os2::dos::cancelPoint();
  if (hFile != FLUSH_ALL_FILES) return ERROR_INVALID_HANDLE;
  const int error = hostio::flushWrittenFileSystems();
  return error == 0 ? NO_ERROR : os2::dos::apiretFromErrno(error);
}
