// FONTMETRICS of a FreeType face that is set to its pixel size.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>

#include "os2/gpi.h"

namespace os2::gpi {

// The hinted advance (26.6 pixels) of a character of code page 437, from the
// font's own glyphs (which it renders once for measuring and drawing alike);
// false when the face cannot give it.
using AdvanceOf = std::function<bool(unsigned char ch, FT_Pos* advance)>;

void measureFace(FT_Face face, int points, int dpi, const AdvanceOf& advanceOf, FONTMETRICS* metrics);

}  // namespace os2::gpi
