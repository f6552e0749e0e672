// A display driver: shows the screen, reports what a person would see, and
// brings input to the window manager. One driver per process, chosen at run
// time (see openDriver).
#pragma once

#include <memory>
#include <string>

#include "os2/drivers/desktop.h"
#include "os2/drivers/event.h"
#include "os2/os2def.h"

namespace os2::gpi {
class Screen;
}

namespace os2::drivers {

class Driver {
 public:
  virtual ~Driver() = default;

  // The window manager is ready: input may flow from now on (a scripted
  // user starts here). Called once.
  virtual void attach(Desktop& desktop) = 0;

  // The area `dirty` of the screen has new pixels. May be called from any
  // thread; the screen stays valid for the process' lifetime.
  virtual void present(const os2::gpi::Screen& screen, const RECTL& dirty) = 0;

  // Something a person would see or hear; may be called from any thread.
  virtual void notify(const Event& event) = 0;
};

// A driver that shows nothing and delivers no input.
std::unique_ptr<Driver> makeNullDriver();
// The same for a run of its own (OS2_DISPLAY=null): as nobody gives input,
// the run ends after the time-out, as a script's end does.
std::unique_ptr<Driver> makeUnattendedDriver();

// The driver the environment asks for: OS2_DISPLAY=x11|headless|null; without
// OS2_DISPLAY, x11 when DISPLAY is set, else headless when OS2_SCRIPT names a
// script. Null with a one-line reason in *error when none can run (no display
// and no script, x11 not available, a script that cannot be read or parsed).
std::unique_ptr<Driver> openDriver(std::string* error);

}  // namespace os2::drivers
