// Starting the window manager in a test of the installer's windows.
#pragma once

#include <cstdlib>

#include "os2/os2.h"

// WinInitialize with the driver the environment names; without one, the
// null driver (any driver will do for windows that nobody answers).
inline HAB InitializeWithAnyDriver() {
  bool noDriver = !std::getenv("OS2_DISPLAY") && !std::getenv("OS2_SCRIPT");
  if (noDriver) setenv("OS2_DISPLAY", "null", 1);
  HAB hab = WinInitialize(0);
  if (noDriver) unsetenv("OS2_DISPLAY");
  return hab;
}
