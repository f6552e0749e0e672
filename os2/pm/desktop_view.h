// The window manager as the display driver sees it.
#pragma once

#include "os2/drivers/desktop.h"

namespace os2::pm {

os2::drivers::Desktop& desktopView();

}  // namespace os2::pm
