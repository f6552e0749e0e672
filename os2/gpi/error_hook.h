// Graphics calls report their errors through a hook that the window manager
// registers, so that WinGetLastError on the calling thread returns them.
#pragma once

#include "os2/os2def.h"

namespace os2::gpi {

using ErrorHook = void (*)(ERRORID error);

// Registers the hook; null unregisters. Called once at start-up.
void setErrorHook(ErrorHook hook);

// Reports `error` (a PMERR_ value, severity error) to the hook, if any.
void reportError(USHORT error);

}  // namespace os2::gpi
