/*
 * Carries out drawing for one presentation space by shifting its coordinates by the origin and
 * passing the result to the screen with the clip rectangle. It also keeps the current colour and a
 * font that is opened on first use.
 */
#include "os2/gpi/presentation_space.h"

#include <string>

#include "os2/gpi.h"
#include "os2/gpi/color.h"
#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"

namespace os2::gpi {

PresentationSpace::PresentationSpace(Screen& screen, POINTL origin, const RECTL& clip)
    : screen_(screen), origin_(origin), clip_(clip), color_(CLR_DEFAULT) {}

bool PresentationSpace::setColor(LONG color) {
  uint32_t rgb = 0;
  // The RGB serves only as a check; the colour is kept as given so that a query returns the same
  // value.
  if (!rgbFromColor(color, &rgb)) return false;
  color_ = color;
  return true;
}

std::shared_ptr<const Font> PresentationSpace::font() {
  // After a failed open font_ stays empty, so the next call tries again.
  if (!font_) {
    std::string error;
    font_ = Font::open(10, "System Proportional", &error);
  }
  return font_;
}

RECTL PresentationSpace::toScreen(const RECTL& rect) const {
  return RECTL{rect.xLeft + origin_.x, rect.yBottom + origin_.y, rect.xRight + origin_.x,
               rect.yTop + origin_.y};
}

bool PresentationSpace::fillRect(const RECTL& rect, LONG color) {
  uint32_t rgb = 0;
  if (!rgbFromColor(color, &rgb)) return false;
  fillRectRgb(rect, rgb);
  return true;
}

void PresentationSpace::fillRectRgb(const RECTL& rect, uint32_t rgb) {
  // clip_ is passed unshifted, being in screen coordinates already.
  screen_.fill(toScreen(rect), rgb, clip_);
}

void PresentationSpace::drawBitmap(const Bitmap& bitmap, POINTL at) {
  screen_.blit(bitmap, POINTL{at.x + origin_.x, at.y + origin_.y}, clip_);
}

void PresentationSpace::drawText(POINTL baseline, std::string_view text, uint32_t rgb) {
  // Without a font the text is silently left out.
  if (auto current = font())
    screen_.drawText(*current, POINTL{baseline.x + origin_.x, baseline.y + origin_.y}, text, rgb, clip_);
}

}  // namespace os2::gpi
