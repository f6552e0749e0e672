#include "os2/gpi/color.h"

#include <array>
#include <cstddef>

#include "os2/gpi.h"

namespace os2::gpi {

namespace {

// The default colour table, indices 0 to 15.
constexpr std::array<uint32_t, 16> kStandardColors = {
    0xFFFFFF,  // CLR_BACKGROUND: the window background
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
};

}  // namespace

bool rgbFromColor(LONG color, uint32_t* rgb) {
  switch (color) {
    case CLR_BLACK:
    case CLR_DEFAULT:  // the default foreground
      *rgb = 0x000000;
      return true;
    case CLR_WHITE:
      *rgb = 0xFFFFFF;
      return true;
    default:
      if (color < 0 || color >= static_cast<LONG>(kStandardColors.size())) return false;
      *rgb = kStandardColors[static_cast<size_t>(color)];
      return true;
  }
}

}  // namespace os2::gpi
