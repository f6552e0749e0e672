/*
 * Draws a window's contents while a painting of that window is open: the constructor begins it,
 * the destructor ends it, and the drawing calls in between go to one presentation space. Text
 * takes the longest path: the tilde is dropped, the text is wrapped if asked, and each line is
 * measured, placed and drawn, with the mnemonic's underline made by the same fill that draws the
 * frames. The font set last serves both measuring and drawing. Coordinates grow upwards, and a
 * rectangle's right and top edges lie just outside it. Without a presentation space the drawing
 * calls do nothing.
 */
#include "os2/pm/painter.h"

#include "os2/gpi/font.h"
#include "os2/gpi/handles.h"
#include "os2/pm/fonts.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/tree.h"

namespace os2::pm {

// Joins words to a line for as long as the result still fits. With no font each character counts
// as 6 pixels, so at width 30 "ab cd ef" gives "ab cd" (5 * 6 = 30 still fits) and "ef". Empty
// text gives one empty line, and a closing "\n" adds one.
std::vector<std::string> wrapText(const os2::gpi::Font* font, const std::string& text, LONG width) {
  auto measure = [&](const std::string& s) { return font ? font->textWidth(s) : LONG(s.size()) * 6; };
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      size_t blank = paragraph.find(' ', i);
      std::string word = paragraph.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // Without the test for an empty line, a first word that is too wide would put an empty line
      // ahead of itself.
      if (!line.empty() && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      if (blank == std::string::npos) break;
      i = blank + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

Painter::Painter(HWND hwnd) {
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, &bounds_);
  ps_ = os2::gpi::presentationSpaces().find(hps_);
  std::string fontName;
  {
    // The name is copied out so that the tree lock is free again before the font is looked up.
    Locked tree;
    if (Window* window = tree->find(hwnd)) fontName = window->font;
  }
  setFont(fontName);
}

void Painter::setFont(const std::string& nameSize) {
  font_ = fontNamed(nameSize.empty() ? kSystemFont : nameSize);
  if (ps_ && font_) ps_->setFont(font_);
}

Painter::~Painter() {
  // Tests the handle, not ps_, so a painting that was begun is ended even when no presentation
  // space was found for it.
  if (hps_) WinEndPaint(hps_);
}

void Painter::fill(const RECTL& rect, uint32_t rgb) {
  if (ps_) ps_->fillRectRgb(rect, rgb);
}

void Painter::frame(const RECTL& r, uint32_t light, uint32_t dark) {
  fill({r.xLeft, r.yTop - 1, r.xRight, r.yTop}, light);
  fill({r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, light);
  // Drawn after the light edges, so the bottom left and top right corner pixels come out dark.
  fill({r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
  fill({r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

void Painter::dottedFrame(const RECTL& r, uint32_t rgb) {
  // Every other pixel along the edge, counted from the bottom left corner.
  for (LONG x = r.xLeft; x < r.xRight; x += 2) {
    fill({x, r.yBottom, x + 1, r.yBottom + 1}, rgb);
    if (((x - r.xLeft) + (r.yTop - 1 - r.yBottom)) % 2 == 0) fill({x, r.yTop - 1, x + 1, r.yTop}, rgb);
  }
  for (LONG y = r.yBottom; y < r.yTop; y += 2) {
    fill({r.xLeft, y, r.xLeft + 1, y + 1}, rgb);
    if (((r.xRight - 1 - r.xLeft) + (y - r.yBottom)) % 2 == 0) fill({r.xRight - 1, y, r.xRight, y + 1}, rgb);
  }
}

void Painter::text(const RECTL& rect, const std::string& raw, ULONG flags, uint32_t rgb) {
  if (!ps_ || !font_) return;
  std::string shown = (flags & DT_MNEMONIC) ? withoutMnemonic(raw) : raw;
  // Where the underlined letter is in the text as shown; npos for none.
  size_t mnemonic = (flags & DT_MNEMONIC) ? mnemonicIndex(raw) : std::string::npos;
  LONG width = rect.xRight - rect.xLeft;
  std::vector<std::string> lines =
      (flags & DT_WORDBREAK) ? wrapText(font_.get(), shown, width) : std::vector<std::string>{shown};
  const FONTMETRICS& m = font_->metrics();
  LONG lineHeight = m.lMaxBaselineExt;
  LONG total = lineHeight * LONG(lines.size());
  LONG top = rect.yTop;
  if (flags & DT_VCENTER) top = rect.yTop - (rect.yTop - rect.yBottom - total) / 2;
  if (flags & DT_BOTTOM) top = rect.yBottom + total;
  size_t lineStart = 0;  // of the line in `shown`, for the mnemonic
  for (std::string line : lines) {
    // Wrapping drops the blank at a break, so the lengths of the lines do not add up to a place in
    // `shown`; searching from the end of the line before finds it again.
    const size_t start = shown.find(line, lineStart);
    if (start != std::string::npos) lineStart = start;
    LONG w = font_->textWidth(line);
    if (w > width && !(flags & (DT_CENTER | DT_RIGHT))) {
      line.resize(font_->fitting(line, width));
      w = font_->textWidth(line);
    }
    LONG x = rect.xLeft;
    if (flags & DT_CENTER) x = rect.xLeft + (width - w) / 2;
    if (flags & DT_RIGHT) x = rect.xRight - w;
    LONG baseline = top - m.lMaxAscender;
    ps_->drawText({x, baseline}, line, rgb);
    if (mnemonic != std::string::npos && mnemonic >= lineStart && mnemonic < lineStart + line.size()) {
      size_t at = mnemonic - lineStart;
      LONG left = x + font_->textWidth(line.substr(0, at));
      LONG right = left + font_->textWidth(line.substr(at, 1));
      // Keeps the underline within the descender: with a position of 3 and a descender of 3 the
      // smaller value, 2, is used.
      LONG under = baseline - std::min(m.lUnderscorePosition, m.lMaxDescender - 1);
      fill({left, under - m.lUnderscoreSize, right, under}, rgb);
    }
    lineStart += line.size();
    top -= lineHeight;
  }
}

void Painter::bitmap(const os2::gpi::Bitmap& bitmap, POINTL at) {
  if (ps_) ps_->drawBitmap(bitmap, at);
}

}  // namespace os2::pm
