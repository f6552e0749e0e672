// The error that WinGetLastError reports, kept per thread. Other platform
// subsystems (graphics, the Workplace Shell) set it through this call.
#pragma once

#include "os2/os2def.h"

namespace os2::pm {

void setLastError(ERRORID error);  // a PMERR_ code, or a full ERRORID
ERRORID takeLastError();

// Sets PMERR_INVALID_HWND and returns `result`, for the common failure.
template <class T>
T badWindow(T result) {
  setLastError(0x1001);
  return result;
}

}  // namespace os2::pm
