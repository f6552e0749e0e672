// Temporary: no object is created until the store is in place.
#include "os2/wp.h"

HOBJECT WinCreateObject(PCSZ, PCSZ, PCSZ, PCSZ, ULONG) { return NULLHANDLE; }
BOOL WinDestroyObject(HOBJECT) { return FALSE; }
HOBJECT WinQueryObject(PCSZ) { return NULLHANDLE; }
