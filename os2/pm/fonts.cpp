/*
 * Keeps a process-wide cache of fonts by name and derives text widths and dialog units from it,
 * with fixed sizes to fall back on when no font opens.
 */
#include "os2/pm/fonts.h"

#include <map>
#include <mutex>

#include "os2/gpi/font.h"

namespace os2::pm {

std::shared_ptr<const os2::gpi::Font> fontNamed(const std::string& nameSize) {
  static std::mutex lock;
  static auto* fonts = new std::map<std::string, std::shared_ptr<const os2::gpi::Font>>;
  // Held while the font is opened, so two threads can't open the same one twice.
  std::lock_guard guard(lock);
  const std::string& name = nameSize.empty() ? std::string(kSystemFont) : nameSize;
  auto it = fonts->find(name);
  if (it != fonts->end()) return it->second;
  std::string error;
  auto font = os2::gpi::Font::open(name, &error);
  (*fonts)[name] = font;  // a missing font is not looked for again
  return font;
}

DialogUnits dialogUnits() {
  DialogUnits units;
  if (auto font = fontNamed(kSystemFont)) {
    const FONTMETRICS& m = font->metrics();
    // A metric of zero or less leaves the default, so units never collapse to nothing.
    if (m.lAveCharWidth > 0) units.charWidth = m.lAveCharWidth;
    if (m.lMaxBaselineExt > 0) units.charHeight = m.lMaxBaselineExt;
  }
  return units;
}

LONG systemCellHeight() { return dialogUnits().charHeight; }

LONG textWidth(const std::string& font, const std::string& text) {
  if (auto f = fontNamed(font)) return f->textWidth(text);
  return LONG(text.size()) * 6;
}

}  // namespace os2::pm
