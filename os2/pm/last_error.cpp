/*
 * Holds a thread's latest error until it is read, which resets it to 0.
 */
#include "os2/pm/last_error.h"

#include "os2/win.h"

namespace os2::pm {
namespace {

thread_local ERRORID lastError = 0;

}  // namespace

// A code whose upper 16 bits are zero gains SEVERITY_ERROR; any other is stored unchanged.
void setLastError(ERRORID error) { lastError = (error >> 16) ? error : MAKEERRORID(SEVERITY_ERROR, error); }

ERRORID takeLastError() {
  ERRORID error = lastError;
  lastError = 0;
  return error;
}

}  // namespace os2::pm
