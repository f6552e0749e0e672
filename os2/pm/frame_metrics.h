// Sizes of the parts of a frame, in pixels.
#pragma once

#include "os2/win.h"

namespace os2::pm {

// The title bar and the menu bar hold a line of the system font.
LONG titleBarHeight();
LONG menuBarHeight();

// A minimised frame is its icon with its title below, in a slot along the
// bottom of the desktop.
inline constexpr LONG kMinimizedIconSize = 32;
inline constexpr LONG kMinimizedWidth = 96;
inline constexpr LONG kMinimizedHeight = 72;
inline constexpr LONG kMinimizedGap = 8;

struct FrameParts {
  LONG border = 0;
  LONG titleBar = 0;
  LONG menuBar = 0;
};

// The parts of a frame with these styles and creation flags; menuBar when it
// holds a menu (FID_MENU).
FrameParts frameParts(ULONG style, ULONG frameFlags, bool hasMenu);

}  // namespace os2::pm
