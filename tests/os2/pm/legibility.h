// Checks that a window on the screen can be read: its whole title shows in
// its title bar and no control covers it, and every text of every control
// lies inside its control and inside the window. The texts are laid out with
// the fonts the window manager draws them in; the title bar and the controls'
// texts are checked in the screen's pixels too.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"
#include "os2/os2.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/painter.h"
#include "os2/pm/window.h"
#include "os2/pm/windows.h"

namespace pmtest {

struct Rect {
  LONG left, bottom, right, top;
  bool holds(const Rect& r) const {
    return r.left >= left && r.right <= right && r.bottom >= bottom && r.top <= top;
  }
  bool meets(const Rect& r) const {
    return r.left < right && r.right > left && r.bottom < top && r.top > bottom;
  }
};

inline std::string describe(const Rect& r) {
  char text[80];
  std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", long(r.left), long(r.bottom), long(r.right),
                long(r.top));
  return text;
}

// A pixel of text drawn in white over the title bar's navy, or the bare bar.
inline bool titleBarPixel(uint32_t rgb) {
  int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
  int activeBlue = 0x80 + r * 0x7F / 0xFF;                // white text blended into the active bar's blue
  bool inactiveGrey = r >= 0x7E && std::abs(b - r) <= 2;  // or into the inactive bar's grey
  return r == g && (std::abs(b - activeBlue) <= 2 || inactiveGrey);
}

inline bool inkPixel(uint32_t rgb) {
  int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
  return r + g + b < 3 * 0x70;
}

inline bool anyInk(const Rect& r) {
  const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  for (LONG y = r.bottom; y < r.top; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if (inkPixel(screen.pixel(x, y))) return true;
  return false;
}

// The title as the frame draws it: tabs and line ends as blanks, trailing blanks dropped.
inline std::string titleLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// What is wrong with the window's legibility; empty when nothing is.
inline std::vector<std::string> legibilityFaults(HWND frameHandle) {
  using namespace os2::pm;
  std::vector<std::string> faults;
  Window frame;
  if (!snapshotWindow(frameHandle, frame)) return {"no such window"};
  POINTL origin = screenOriginOf(frameHandle);
  Rect outer{origin.x, origin.y, origin.x + frame.cx, origin.y + frame.cy};
  bool hasMenu = WinWindowFromID(frameHandle, FID_MENU) != NULLHANDLE;
  FrameParts parts = frameParts(frame.style, frame.frameFlags, hasMenu);
  LONG b = parts.border;
  Rect titleBar{outer.left + b, outer.top - b - parts.titleBar, outer.right - b, outer.top - b};
  Rect client{outer.left + b, outer.bottom + b, outer.right - b, titleBar.bottom - parts.menuBar};
  auto frameFont = fontNamed(frame.font.empty() ? kSystemFont : frame.font);
  if (parts.titleBar) {
    Rect caption = titleBar;
    if (frame.frameFlags & FCF_SYSMENU) caption.left += parts.titleBar;
    if (frame.frameFlags & FCF_MINBUTTON) caption.right -= parts.titleBar;
    std::string title = titleLine(frame.text);
    if (frameFont->textWidth(title) > caption.right - caption.left)
      faults.push_back("the title \"" + title + "\" is wider than its title bar");
    const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
    LONG textPixels = 0, foreign = 0;
    for (LONG y = caption.bottom; y < caption.top; ++y) {
      for (LONG x = caption.left; x < caption.right; ++x) {
        uint32_t rgb = screen.pixel(x, y);
        if (!titleBarPixel(rgb)) ++foreign;
        if (rgb != colour::kTitle && rgb != colour::kInactiveTitle) ++textPixels;
      }
    }
    if (foreign) faults.push_back("something covers the title bar (" + std::to_string(foreign) + " pixels)");
    if (!title.empty() && textPixels == 0) faults.push_back("the title bar shows no title");
  } else {
    client.top = outer.top - b;
  }
  for (HWND child : frame.children) {
    Window c;
    if (!snapshotWindow(child, c) || !(c.style & WS_VISIBLE) || c.id == FID_MENU) continue;
    POINTL at = screenOriginOf(child);
    Rect box{at.x, at.y, at.x + c.cx, at.y + c.cy};
    std::string name = c.className + " " + std::to_string(c.id) + " \"" + c.text + "\"";
    if (parts.titleBar && box.meets(titleBar)) faults.push_back(name + " covers the title bar");
    bool isStatic = c.classAtom == WC_STATIC, isButton = c.classAtom == WC_BUTTON;
    bool isEntry = c.classAtom == WC_ENTRYFIELD;
    bool text = (isStatic && (c.style & 0x7F) == SS_TEXT) || isButton || isEntry;
    if (!text || c.text.empty()) continue;
    auto font = fontNamed(c.font.empty() ? kSystemFont : c.font);
    const FONTMETRICS& m = font->metrics();
    std::string shown = isEntry ? c.text : withoutMnemonic(c.text);
    // The room the control gives its text, and the lines it shows there.
    Rect room = box;
    ULONG flags = isStatic ? (c.style & 0xFF00) : DT_CENTER | DT_VCENTER;
    if (isButton) room = {box.left + 2, box.bottom + 2, box.right - 2, box.top - 2};
    if (isEntry) {
      room = {box.left + 2, box.bottom + 1, box.right - 2, box.top - 1};
      flags = DT_LEFT | DT_VCENTER;
    }
    LONG width = room.right - room.left;
    std::vector<std::string> lines =
        (flags & DT_WORDBREAK) ? wrapText(font.get(), shown, width) : std::vector<std::string>{shown};
    LONG height = LONG(lines.size()) * m.lMaxBaselineExt;
    LONG top = room.top;
    if (flags & DT_VCENTER) top = room.top - (room.top - room.bottom - height) / 2;
    if (flags & DT_BOTTOM) top = room.bottom + height;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      // A leader of periods after a label runs up to the edge on purpose.
      if (!(flags & DT_WORDBREAK) && line.size() > 3 && line.ends_with("...."))
        line.erase(line.find_last_not_of('.') + 1);
      LONG w = font->textWidth(line);
      LONG left = room.left;
      if (flags & DT_CENTER) left = room.left + (width - w) / 2;
      if (flags & DT_RIGHT) left = room.right - w;
      LONG lineTop = top - LONG(i) * m.lMaxBaselineExt;
      // The glyphs' ink: from the tallest letter down to the deepest descender.
      Rect ink{left, lineTop - m.lMaxAscender - m.lLowerCaseDescent, left + w,
               lineTop - m.lMaxAscender + m.lLowerCaseAscent};
      if (isEntry) ink.right = std::min(ink.right, room.right);  // it scrolls
      if (!room.holds(ink))
        faults.push_back(name + ": line \"" + line + "\" " + describe(ink) + " outside its control " +
                         describe(room));
      if (!client.holds(ink))
        faults.push_back(name + ": line \"" + line + "\" " + describe(ink) + " outside the window " +
                         describe(client));
      Rect seen{std::max(ink.left, box.left), std::max(ink.bottom, box.bottom),
                std::min(ink.right, box.right), std::min(ink.top, box.top)};
      if (seen.left < seen.right && seen.bottom < seen.top && !anyInk(seen))
        faults.push_back(name + ": line \"" + line + "\" is not on the screen");
    }
  }
  return faults;
}

}  // namespace pmtest
