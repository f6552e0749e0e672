// Sizes of the parts of a frame, in pixels.
#pragma once

#include "os2/win.h"

namespace os2::pm {

inline constexpr LONG kTitleBarHeight = 22;
inline constexpr LONG kMenuBarHeight = 20;
inline constexpr LONG kMinimizedWidth = 160;  // a minimised frame keeps its title bar only

struct FrameParts {
  LONG border = 0;
  LONG titleBar = 0;
  LONG menuBar = 0;
};

// The parts of a frame with these styles and creation flags; menuBar when it
// holds a menu (FID_MENU).
FrameParts frameParts(ULONG style, ULONG frameFlags, bool hasMenu);

}  // namespace os2::pm
