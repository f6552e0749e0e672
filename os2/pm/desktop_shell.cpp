/*
 * Holds the process's one shell pointer and paints the desktop. The pointer is atomic, so reading
 * it takes no lock, and nothing here deletes the shell. Each piece is filled first, because the
 * shell draws over that colour.
 */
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

void paintDesktopBackground(const std::vector<RECTL>& pieces) {
  os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  DesktopShell* shell = desktopShell();
  for (const RECTL& piece : pieces) {
    screen.fill(piece, colour::kDesktop, piece);
    if (!shell) continue;
    os2::gpi::PresentationSpace ps(screen, {0, 0}, piece);
    shell->paint(ps);
  }
}

}  // namespace os2::pm
