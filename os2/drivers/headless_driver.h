// The headless driver: no window on a display; what a person would see goes
// to the transcript, and a script, when there is one, plays the user.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "os2/drivers/driver.h"
#include "os2/drivers/script.h"
#include "os2/drivers/transcript.h"

namespace os2::drivers {

// `out` is the transcript's stream. Without steps nobody gives input, and the
// run ends after the time-out as a script's end does.
std::unique_ptr<Driver> makeHeadlessDriver(std::FILE* out, std::vector<Step> steps);

}  // namespace os2::drivers
