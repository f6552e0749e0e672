// The process' display driver, opened by the first WinInitialize.
#pragma once

#include <memory>
#include <string>

#include "os2/drivers/driver.h"

namespace os2::pm {

// Opens the driver once per process; false (and the reason printed once on
// stderr) when none can run.
bool openDisplay();
// Uses `driver` instead of the one the environment names; only before the
// first WinInitialize of the process (tests record what a person would see).
void installDisplay(std::unique_ptr<os2::drivers::Driver> driver);
// The open driver; a null driver before openDisplay succeeded.
os2::drivers::Driver& display();
void report(os2::drivers::Event::Kind kind, std::string title, std::string text = {}, ULONG value = 0);

}  // namespace os2::pm
