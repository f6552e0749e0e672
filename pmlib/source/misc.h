// Window and dialog helpers of the utility library, and the system's maximum
// path length.
#pragma once

#include "os2/os2def.h"

// The maximum path length including the terminating zero; 260 when the
// system cannot say.
ULONG GetPathLength(VOID);
