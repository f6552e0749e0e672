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

// The font by its "points.Face" name, opened once; null when there is none.
std::shared_ptr<const os2::gpi::Font> fontNamed(const std::string& nameSize);

// Dialog units: a quarter of the average character width across, an eighth
// of the character height up.
struct DialogUnits {
  LONG charWidth = 6;
  LONG charHeight = 16;
  LONG x(LONG units) const { return units * charWidth / 4; }
  LONG y(LONG units) const { return units * charHeight / 8; }
};
DialogUnits dialogUnits(const std::string& nameSize);

// Width of the text in the window's font; a fixed estimate without a font.
LONG textWidth(const std::string& font, const std::string& text);

}  // namespace os2::pm
