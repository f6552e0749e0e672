// The vertical scroll bar of the shell's windows (the text viewer, the
// installed software's list), drawn by the window along its right edge as
// PM draws one: an arrow button at each end, the dark shaft between them and
// the raised thumb in it, as long as the part in view is of the whole.
#pragma once

#include <cstddef>

#include "os2/win.h"

namespace os2::pm {
class Painter;
}

namespace os2::wp {

inline constexpr LONG kScrollBarWidth = 16;

struct ScrollBarParts {
  RECTL bar, up, down, shaft;
};

// The parts of the bar along the right of the window's rectangle.
ScrollBarParts scrollBarOf(const RECTL& window);
// Lines (rows) [top, top + inView) of `total` are in view.
void paintScrollBar(os2::pm::Painter& painter, const ScrollBarParts& parts, size_t top, size_t total,
                    size_t inView);
// How far a click at (x, y) scrolls: a line on an arrow, a page on the
// shaft (up above the thumb's middle, down below it); 0 outside the bar.
long long scrollBarStep(const ScrollBarParts& parts, LONG x, LONG y, size_t top, size_t total, size_t inView);
// Whether the point is on the bar at all.
bool onScrollBar(const ScrollBarParts& parts, LONG x, LONG y);

}  // namespace os2::wp
