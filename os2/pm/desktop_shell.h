// The desktop's own contents, as the Workplace Shell provides them. The
// window manager does not know the shell: the shell registers itself here,
// and the window manager calls it to start, to paint the desktop's
// background, to hand on the desktop's input and to list its icons.
#pragma once

#include <vector>

#include "os2/drivers/desktop.h"
#include "os2/os2def.h"

namespace os2::gpi {
class PresentationSpace;
}

namespace os2::pm {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // The display the environment names is open: show the desktop. Once per
  // process, with no lock held.
  virtual void start() = 0;
  // Draws over the desktop's background (screen coordinates). Runs with the
  // tree lock held: it must not call the window manager.
  virtual void paint(os2::gpi::PresentationSpace& ps) = 0;
  // The window that handles input aimed at the desktop; NULLHANDLE while none.
  virtual HWND inputWindow() = 0;
  // The icons on the desktop and in the shell's windows.
  virtual std::vector<os2::drivers::IconInfo> icons() = 0;
};

// Installs the shell; one per process, registered before the display opens.
void registerDesktopShell(DesktopShell* shell);
// The registered shell, or null.
DesktopShell* desktopShell();
// Paints the desktop background with the shell's contents in each of
// `pieces` (screen coordinates); with the tree lock held.
void paintDesktopBackground(const std::vector<RECTL>& pieces);

}  // namespace os2::pm
