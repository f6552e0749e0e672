// Writes the screen, or a part of it, as a PNG file (RGB, 8 bits a channel).
#pragma once

#include <string>

#include "os2/os2def.h"

namespace os2::gpi {

class Screen;

// `area` in screen coordinates, clipped to the screen. The file is written
// under a temporary name and renamed into place, so a failed write leaves no
// half file. False with a one-line reason in *error.
bool writePng(const Screen& screen, const RECTL& area, const std::string& hostPath, std::string* error);
bool writePng(const Screen& screen, const std::string& hostPath, std::string* error);

}  // namespace os2::gpi
