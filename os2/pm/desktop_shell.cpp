#include "os2/pm/desktop_shell.h"

#include <atomic>

#include "os2/gpi/presentation_space.h"
#include "os2/gpi/screen.h"
#include "os2/pm/painter.h"

namespace os2::pm {
namespace {

std::atomic<DesktopShell*> registeredShell{nullptr};

}  // namespace

void registerDesktopShell(DesktopShell* shell) { registeredShell = shell; }

DesktopShell* desktopShell() { return registeredShell; }

void paintDesktopBackground() {
  os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  screen.fill(screen.bounds(), colour::kDesktop, screen.bounds());
  if (DesktopShell* shell = desktopShell()) {
    os2::gpi::PresentationSpace ps(screen, {0, 0}, screen.bounds());
    shell->paint(ps);
  }
}

}  // namespace os2::pm
