// A presentation space: drawing over one window's area of a screen. The
// window manager makes one for WinGetPS or a WM_PAINT and gives it the
// window's place: `origin`, the screen position of the window's lower-left
// corner, and `clip`, the part of the screen it may draw on (both in screen
// coordinates). Drawing calls take window coordinates (origin at the window's
// lower left, y up, RECTL right and top exclusive).
//
// The window manager hands out HPS handles for them with presentationSpaces()
// (see handles.h); one presentation space is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "os2/os2def.h"

namespace os2::gpi {

class Bitmap;
class Font;
class Screen;

class PresentationSpace {
 public:
  PresentationSpace(Screen& screen, POINTL origin, const RECTL& clip);

  Screen& screen() const { return screen_; }
  POINTL origin() const { return origin_; }
  const RECTL& clip() const { return clip_; }

  // The current colour (GpiSetColor); CLR_DEFAULT at first.
  bool setColor(LONG color);
  LONG color() const { return color_; }

  // The current font; "10.System Proportional" until one is set. Null only
  // when no font can be found at all (see Font::open's error).
  void setFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }
  std::shared_ptr<const Font> font();

  // WinFillRect: false for a colour that names none.
  bool fillRect(const RECTL& rect, LONG color);
  void fillRectRgb(const RECTL& rect, uint32_t rgb);
  void drawBitmap(const Bitmap& bitmap, POINTL at);
  // Text in the current font, `baseline` the left end of its base line.
  void drawText(POINTL baseline, std::string_view text, uint32_t rgb);

 private:
  RECTL toScreen(const RECTL& rect) const;

  Screen& screen_;
  POINTL origin_;
  RECTL clip_;
  LONG color_;
  std::shared_ptr<const Font> font_;
};

}  // namespace os2::gpi
