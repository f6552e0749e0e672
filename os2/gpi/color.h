// The colours of a presentation space: the 16 standard colour indices and the
// special values CLR_BLACK, CLR_WHITE, CLR_DEFAULT and CLR_BACKGROUND, turned
// into screen pixels (0x00RRGGBB).
#pragma once

#include <cstdint>

#include "os2/os2def.h"

namespace os2::gpi {

// The pixel of a colour index; false (and *rgb untouched) for a value that
// names no colour.
bool rgbFromColor(LONG color, uint32_t* rgb);

}  // namespace os2::gpi
