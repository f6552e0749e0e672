#include "os2/wp/shell_scroll_bar.h"

#include <algorithm>

#include "os2/pm/painter.h"

namespace os2::wp {
namespace {

namespace colour = os2::pm::colour;

bool inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// A raised button with a black arrow pointing up or down.
void paintArrowButton(os2::pm::Painter& painter, const RECTL& box, bool up) {
  painter.fill(box, colour::kFace);
  painter.frame(box, colour::kWhite, colour::kBlack);
  painter.frame({box.xLeft + 1, box.yBottom + 1, box.xRight - 1, box.yTop - 1}, colour::kWhite,
                colour::kShadow);
  const LONG middle = (box.xLeft + box.xRight) / 2, height = 4;
  const LONG base = (box.yBottom + box.yTop) / 2 + (up ? -height / 2 : height / 2);
  for (LONG row = 0; row < height; ++row) {
    LONG y = up ? base + row : base - row - 1;
    LONG half = height - 1 - row;
    painter.fill({middle - half - 1, y, middle + half, y + 1}, colour::kBlack);
  }
}

}  // namespace

ScrollBarParts scrollBarOf(const RECTL& window) {
  ScrollBarParts p;
  p.bar = {window.xRight - kScrollBarWidth, window.yBottom, window.xRight, window.yTop};
  LONG arrow = std::min<LONG>(kScrollBarWidth, (window.yTop - window.yBottom) / 2);
  p.up = {p.bar.xLeft, p.bar.yTop - arrow, p.bar.xRight, p.bar.yTop};
  p.down = {p.bar.xLeft, p.bar.yBottom, p.bar.xRight, p.bar.yBottom + arrow};
  p.shaft = {p.bar.xLeft, p.down.yTop, p.bar.xRight, p.up.yBottom};
  return p;
}

void paintScrollBar(os2::pm::Painter& painter, const ScrollBarParts& p, size_t top, size_t total,
                    size_t inView) {
  paintArrowButton(painter, p.up, true);
  paintArrowButton(painter, p.down, false);
  painter.fill(p.shaft, colour::kShadow);
  total = std::max<size_t>(total, 1);
  const size_t page = std::min(inView, total);
  LONG span = p.shaft.yTop - p.shaft.yBottom;
  if (span <= 0) return;
  LONG thumbTop = p.shaft.yTop - LONG(span * top / total);
  LONG thumbHeight = std::min(span, std::max<LONG>(8, LONG(span * page / total)));
  RECTL thumb = {p.shaft.xLeft, std::max(p.shaft.yBottom, thumbTop - thumbHeight), p.shaft.xRight, thumbTop};
  painter.fill(thumb, colour::kFace);
  painter.frame(thumb, colour::kWhite, colour::kBlack);
  painter.frame({thumb.xLeft + 1, thumb.yBottom + 1, thumb.xRight - 1, thumb.yTop - 1}, colour::kWhite,
                colour::kShadow);
}

bool onScrollBar(const ScrollBarParts& parts, LONG x, LONG y) { return inside(parts.bar, x, y); }

long long scrollBarStep(const ScrollBarParts& p, LONG x, LONG y, size_t top, size_t total, size_t inView) {
  if (!inside(p.bar, x, y)) return 0;
  if (inside(p.up, x, y)) return -1;
  if (inside(p.down, x, y)) return 1;
  total = std::max<size_t>(total, 1);
  LONG span = p.shaft.yTop - p.shaft.yBottom;
  LONG middle = p.shaft.yTop - LONG(span * (top + inView / 2) / total);
  const long long page = (long long)inView;
  return y > middle ? -page : page;
}

}  // namespace os2::wp
