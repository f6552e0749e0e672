// Status texts that travel by address in WMU_PROGRESS: each is a copy of its own
// that the status dialog releases once shown; what is never shown is released
// when the installation is over.
#pragma once

#include "os2/os2def.h"

// A new text from a format with one %s.
PCSZ newProgressText(PCSZ format, PCSZ argument);
VOID releaseProgressText(PCSZ text);
VOID releaseProgressTexts(VOID);
