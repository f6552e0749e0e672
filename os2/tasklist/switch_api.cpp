// Temporary: the task list is empty until the store is in place.
#include "os2/shl.h"

ULONG WinQuerySwitchList(HAB, PSWBLOCK, ULONG) { return 0; }
ULONG WinSwitchToProgram(HSWITCH) { return 1; }
HSWITCH WinAddSwitchEntry(PSWCNTRL) { return NULLHANDLE; }
ULONG WinRemoveSwitchEntry(HSWITCH) { return 1; }
