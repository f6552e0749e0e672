// Graphics services behind the window manager's own calls (WinFillRect,
// bitmap resources of static controls). Each reports a failure through the
// error hook, like the Gpi calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "os2/os2def.h"

namespace os2::gpi {

// WinFillRect: fills a rectangle of a presentation space (window
// coordinates) with a colour index. FALSE for a stale HPS, a null rectangle
// or a colour that names none.
BOOL fillRect(HPS hps, const RECTL* rect, LONG color);

// A bitmap resource (a "BM" bitmap, or the first image of a "BA" array) as an
// HBITMAP; NULLHANDLE with a reason in *error when it is malformed.
HBITMAP createBitmap(std::span<const uint8_t> resource, std::string* error);

}  // namespace os2::gpi
