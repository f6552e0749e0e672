// Starting the window manager in a test of the installer's windows.
#pragma once

#include <cstdlib>

#include "os2/drivers/driver.h"
#include "os2/os2.h"
#include "os2/pm/display.h"

// WinInitialize with the driver the environment names; without one, the
// null driver (any driver will do for windows that nobody answers). Not the
// one of OS2_DISPLAY=null: that one ends the process after its time-out.
inline HAB initializeWithAnyDriver() {
  if (!std::getenv("OS2_DISPLAY") && !std::getenv("OS2_SCRIPT"))
    os2::pm::installDisplay(os2::drivers::makeNullDriver());
  return WinInitialize(0);
}
