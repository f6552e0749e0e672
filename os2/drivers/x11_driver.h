// The X11 driver: one X window that shows the screen, like a virtual
// desktop, and brings the mouse and the keyboard of the X server to the
// window manager.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "os2/drivers/driver.h"
#include "os2/drivers/script.h"

namespace os2::drivers {

struct X11Options {
  std::string display;              // the X display's name; empty for DISPLAY
  std::string title;                // the X window's title
  std::FILE* transcript = nullptr;  // gets the transcript when set
  std::vector<Step> steps;          // a scripted user on top of the real input, when not empty
  bool shm = true;                  // shared memory images where the server has them
  int scale = 1;                    // X pixels a side for each pixel of the screen
};

inline constexpr int kMaxScale = 4;

// Opens the display and shows the window, the size of the desktop screen.
// Null with a one-line reason when the display cannot be opened or used.
// Once open, a display that goes away ends the process with one line on
// stderr and status kDisplayLost.
std::unique_ptr<Driver> openX11Driver(X11Options options, std::string* reason);

inline constexpr int kDisplayLost = 3;

}  // namespace os2::drivers
