// The Workplace Shell (PMWP): desktop objects in the prefix's object store.
#pragma once

#include "os2/os2def.h"

// These are separate values, not bits to combine, so ulFlags holds exactly one of them. Zero
// selects CO_FAILIFEXISTS, which is therefore what a caller passing no flags gets.
#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

#define WPERR_INVALID_CLASS 0x1701
#define WPERR_NO_MEMORY 0x1703
#define WPERR_INI_FILE_WRITE 0x1711
#define WPERR_INVALID_FOLDER 0x1712
#define WPERR_OBJECT_NOT_FOUND 0x1714
#define WPERR_ALREADY_EXISTS 0x1715

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags);
BOOL WinDestroyObject(HOBJECT hObject);
HOBJECT WinQueryObject(PCSZ pszObjectID);
