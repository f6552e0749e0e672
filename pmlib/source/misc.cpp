#include "pmlib/source/misc.h"

#include "os2/dos.h"

ULONG GetPathLength(VOID) {
  ULONG length = CCHMAXPATH;
  DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &length, sizeof length);
  return length;
}
