// Drawing a window in its WM_PAINT: fills, frames, text and bitmaps in the
// window's own coordinates, through a presentation space over the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "os2/gpi/screen.h"
#include "os2/win.h"

namespace os2::gpi {
class Bitmap;
class Font;
class PresentationSpace;
}  // namespace os2::gpi

namespace os2::pm {

namespace colour {
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kFace = 0xCCCCCC;
inline constexpr uint32_t kShadow = 0x808080;
inline constexpr uint32_t kTitle = 0x000080;  // the active window's title bar
inline constexpr uint32_t kInactiveTitle = 0x808080;
inline constexpr uint32_t kDisabledText = 0x808080;
inline constexpr uint32_t kHighlight = 0x808080;                // a selection's background
inline constexpr uint32_t kHighlightText = 0xFFFFFF;            // and its text
inline constexpr uint32_t kDesktop = os2::gpi::kDesktopColour;  // the screen's own first colour
}  // namespace colour

// Lines of the text broken at blanks so that each fits `width` pixels (a
// word longer than the width stands alone); "\n" always breaks.
std::vector<std::string> wrapText(const os2::gpi::Font* font, const std::string& text, LONG width);

class Painter {
 public:
  explicit Painter(HWND hwnd);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool ok() const { return ps_ != nullptr; }
  HPS hps() const { return hps_; }
  const RECTL& bounds() const { return bounds_; }
  const os2::gpi::Font* font() const { return font_.get(); }

  void fill(const RECTL& rect, uint32_t rgb);
  void frame(const RECTL& rect, uint32_t light, uint32_t dark);  // a 1-pixel raised or sunken edge
  void dottedFrame(const RECTL& rect, uint32_t rgb);             // the focus: every other pixel of the edge
  // Draws with this font from now on ("points.Face"; empty: the system font).
  void setFont(const std::string& nameSize);

  // Text with DT_ alignment flags (DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM,
  // DT_WORDBREAK; DT_MNEMONIC drops the tilde and underlines the letter after
  // it). A line wider than the rectangle ends with the last character that
  // fits whole, as a clipped line of text would show it.
  void text(const RECTL& rect, const std::string& text, ULONG flags, uint32_t rgb);
  void bitmap(const os2::gpi::Bitmap& bitmap, POINTL at);

 private:
  HPS hps_ = NULLHANDLE;
  std::shared_ptr<os2::gpi::PresentationSpace> ps_;
  std::shared_ptr<const os2::gpi::Font> font_;
  RECTL bounds_{};
};

}  // namespace os2::pm
