// FONTMETRICS of a FreeType face that is set to its pixel size.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "os2/gpi.h"

namespace os2::gpi {

void measureFace(FT_Face face, int points, int dpi, FONTMETRICS* metrics);

}  // namespace os2::gpi
