// DosCopy.
#include "os2/dos.h"
#include "os2/dos/cancel.h"

APIRET DosCopy(PCSZ, PCSZ, ULONG) {
  os2::dos::cancelPoint();
  return ERROR_INVALID_FUNCTION;
}
