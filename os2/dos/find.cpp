// DosFindFirst, DosFindNext, DosFindClose.
#include "os2/dos.h"
#include "os2/dos/cancel.h"

APIRET DosFindFirst(PCSZ, PHDIR, ULONG, PVOID, ULONG, PULONG, ULONG) {
  os2::dos::cancelPoint();
  return ERROR_INVALID_FUNCTION;
}
APIRET DosFindNext(HDIR, PVOID, ULONG, PULONG) { return ERROR_INVALID_FUNCTION; }
APIRET DosFindClose(HDIR) { return ERROR_INVALID_FUNCTION; }
