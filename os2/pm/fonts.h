// Fonts of windows, and the dialog units they give.
#pragma once

#include <memory>
#include <string>

#include "os2/os2def.h"

namespace os2::gpi {
class Font;
}

namespace os2::pm {

inline constexpr const char* kSystemFont = "10.System Proportional";
inline constexpr const char* kDialogFont = "8.Helv";
inline constexpr const char* kMonospacedFont = "10.System Monospaced";

// The font by its "points.Face" name, opened once; null when there is none.
std::shared_ptr<const os2::gpi::Font> fontNamed(const std::string& nameSize);

// Dialog units: a quarter of the average character width across, an eighth
// of the character cell's height up.
struct DialogUnits {
  LONG charWidth = 7;
  LONG charHeight = 17;
  LONG x(LONG units) const { return units * charWidth / 4; }
  LONG y(LONG units) const { return units * charHeight / 8; }
};
// The units of every dialog, from the system font's cell as PM computes them:
// a dialog's own font changes the size of its texts, not of its controls.
DialogUnits dialogUnits();
// The height of the system font's character cell, which sizes the title and
// menu bars.
LONG systemCellHeight();

// Width of the text in the window's font; a fixed estimate without a font.
LONG textWidth(const std::string& font, const std::string& text);

}  // namespace os2::pm
