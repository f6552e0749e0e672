// An icon's title as the desktop shows it under the icon: wrapped at blanks
// into at most a few lines of a given width, a line that does not fit (a long
// word, or the last line when more text follows) cut with an ellipsis.
#pragma once

#include <string>
#include <vector>

#include "os2/gpi/font.h"

namespace os2::wp {

std::vector<std::string> iconTitleLines(const os2::gpi::Font& font, const std::string& title, LONG width,
                                        size_t maxLines);

}  // namespace os2::wp
