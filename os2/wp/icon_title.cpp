#include "os2/wp/icon_title.h"

#include "os2/pm/painter.h"

namespace os2::wp {
namespace {

constexpr char kEllipsis[] = "...";

// The line cut to fit `width` with the ellipsis after it; blanks before the
// ellipsis go, so it follows the last word shown.
std::string cutWithEllipsis(const os2::gpi::Font& font, std::string line, LONG width) {
  LONG room = width - font.textWidth(kEllipsis);
  line.resize(room > 0 ? font.fitting(line, room) : 0);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + kEllipsis;
}

}  // namespace

std::vector<std::string> iconTitleLines(const os2::gpi::Font& font, const std::string& title, LONG width,
                                        size_t maxLines) {
  std::vector<std::string> lines = os2::pm::wrapText(&font, title, width);
  bool more = lines.size() > maxLines;
  if (more) lines.resize(maxLines);
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    if (font.textWidth(lines[i]) > width || (more && last)) lines[i] = cutWithEllipsis(font, lines[i], width);
  }
  return lines;
}

}  // namespace os2::wp
