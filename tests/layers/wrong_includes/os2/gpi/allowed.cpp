// A room including its own public headers, a lower room's and the shared one.
#include "os2/dos.h"
#include "os2/gpi.h"
#include "os2/os2def.h"
#include "os2/pm_errors.h"
