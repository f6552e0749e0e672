/*
 * Lays items out in a grid computed afresh from area_ on every use, so a new area moves the icons
 * without any stored positions to update. Painting, hit testing and the reported icon places all
 * go through cell() and therefore agree. Public methods take lock_ once and the private helpers
 * expect it held; a public method calling another would deadlock, as std::mutex is not recursive.
 * selected_ is either -1 or a valid index into items_, which setItems, selectAt and moveSelection
 * each preserve.
 */
#include "os2/wp/icon_view.h"

#include <algorithm>

#include "os2/gpi/bitmap.h"
#include "os2/gpi/font.h"
#include "os2/gpi/presentation_space.h"
#include "os2/pm/fonts.h"
#include "os2/win.h"
#include "os2/wp/icon_title.h"
#include "os2/wp/object_icons.h"

namespace os2::wp {
namespace {

constexpr LONG kMargin = 8;
constexpr size_t kTitleLines = 2;
constexpr uint32_t kSelection = 0x000080;
constexpr uint32_t kSelectedText = 0xFFFFFF;
constexpr uint32_t kInUseHatch = 0x808080;
constexpr LONG kHatchSpacing = 4;

bool inside(const RECTL& r, POINTL p) {
  return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}

std::shared_ptr<const os2::gpi::Font> titleFont() { return os2::pm::fontNamed(os2::pm::kSystemFont); }

// Compares contents when the pointers differ, so an icon file decoded again to the same picture
// does not count as a change. Pixels are read as one run from row 0, which is not touched when the
// height is 0.
bool samePixels(const os2::gpi::Bitmap* a, const os2::gpi::Bitmap* b) {
  if (a == b) return true;
  if (!a || !b || a->width() != b->width() || a->height() != b->height()) return false;
  return a->height() == 0 || std::equal(a->row(0), a->row(0) + size_t(a->width()) * a->height(), b->row(0));
}

bool sameLook(const std::vector<IconItem>& a, const std::vector<IconItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const IconItem& x, const IconItem& y) {
    return x.handle == y.handle && x.title == y.title && x.inUse == y.inUse &&
           samePixels(x.icon.get(), y.icon.get());
  });
}

// The in-use emphasis: diagonal lines across the place of the icon.
void hatch(os2::gpi::PresentationSpace& ps, const RECTL& r) {
  // Each row up starts one pixel further left: with a spacing of 4, rows 0 to 4 start at offsets
  // 0, 3, 2, 1, 0. The outer remainder turns the 4 of row 0 into 0.
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft + (kHatchSpacing - (y - r.yBottom) % kHatchSpacing) % kHatchSpacing; x < r.xRight;
         x += kHatchSpacing)
      ps.fillRectRgb({x, y, x + 1, y + 1}, kInUseHatch);
}

}  // namespace

RECTL IconView::setItems(std::vector<IconItem> items) {
  std::lock_guard guard(lock_);
  // The selection is remembered by handle, since the object's index may differ in the new items.
  HOBJECT was = selected_ >= 0 && size_t(selected_) < items_.size() ? items_[selected_].handle : NULLHANDLE;
  const int selectedBefore = selected_;
  // Has to be compared before the move below replaces the old items.
  const bool same = sameLook(items_, items);
  const size_t most = std::max(items_.size(), items.size());
  items_ = std::move(items);
  selected_ = -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (was && items_[i].handle == was) selected_ = int(i);
  // The larger count also covers places that icons have left: going from 5 icons to 3 in 4 columns
  // gives both rows, so the old second row is cleared.
  return same && selected_ == selectedBefore ? RECTL{} : rowsOf(most);
}

void IconView::setArea(const RECTL& area) {
  std::lock_guard guard(lock_);
  area_ = area;
}

int IconView::columns() const {
  // At least 1 even before an area is set, because cell() divides by it. An area 420 wide gives
  // (420 - 8) / 96 = 4.
  return std::max<LONG>(1, (area_.xRight - area_.xLeft - kMargin) / kCellWidth);
}

RECTL IconView::cell(size_t index) const {
  LONG column = LONG(index % columns()), row = LONG(index / columns());
  // y grows upwards, so rows go down from yTop. With 4 columns, index 5 is column 1, row 1: left
  // is xLeft + 104, top is yTop - 84.
  LONG left = area_.xLeft + kMargin + column * kCellWidth, top = area_.yTop - kMargin - row * kCellHeight;
  return {left, top - kCellHeight, left + kCellWidth, top};
}

RECTL IconView::rowsOf(size_t count) const {
  if (count == 0) return {};
  return {area_.xLeft, cell(count - 1).yBottom - kMargin, area_.xRight, area_.yTop};
}

int IconView::indexAt(POINTL at) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (inside(cell(i), at)) return int(i);
  return -1;
}

bool IconView::selectAt(POINTL at) {
  std::lock_guard guard(lock_);
  int was = selected_;
  selected_ = indexAt(at);
  return selected_ != was;
}

HOBJECT IconView::objectAt(POINTL at) const {
  std::lock_guard guard(lock_);
  int index = indexAt(at);
  return index < 0 ? NULLHANDLE : items_[index].handle;
}

bool IconView::moveSelection(USHORT virtualKey) {
  std::lock_guard guard(lock_);
  if (items_.empty()) return false;
  int count = int(items_.size()), was = selected_, to = selected_;
  // With nothing selected, the first key selects the first icon, whichever key it is.
  if (to < 0) {
    to = 0;
  } else {
    switch (virtualKey) {
      case VK_LEFT:
        to -= 1;
        break;
      case VK_RIGHT:
        to += 1;
        break;
      case VK_UP:
        to -= columns();
        break;
      case VK_DOWN:
        to += columns();
        break;
      case VK_HOME:
        to = 0;
        break;
      case VK_END:
        to = count - 1;
        break;
      default:
        return false;
    }
  }
  // A move past either end leaves the selection alone. With 5 icons in 4 columns, Down from 0
  // reaches 4, but Down from 1 would be 5 and is refused.
  if (to < 0 || to >= count) return false;
  selected_ = to;
  return selected_ != was;
}

HOBJECT IconView::selectedObject() const {
  std::lock_guard guard(lock_);
  return selected_ < 0 ? NULLHANDLE : items_[selected_].handle;
}

void IconView::paint(os2::gpi::PresentationSpace& ps, uint32_t text, uint32_t background) const {
  std::lock_guard guard(lock_);
  auto font = titleFont();
  if (font) ps.setFont(font);
  for (size_t i = 0; i < items_.size(); ++i) {
    const IconItem& item = items_[i];
    RECTL r = cell(i);
    bool selected = int(i) == selected_;
    // In a cell 96 wide the 32 pixel icon starts 32 from the left. The gaps of 4 above and below
    // it leave 76 - 40 = 36 for the title lines.
    LONG iconX = (r.xLeft + r.xRight - LONG(kIconSize)) / 2, iconTop = r.yTop - 4;
    const RECTL behind{iconX - 2, iconTop - LONG(kIconSize) - 2, iconX + LONG(kIconSize) + 2, iconTop + 2};
    // Drawn from back to front: selection, hatching, then the icon, so the emphasis shows only
    // around the icon and through its transparent parts.
    if (selected) ps.fillRectRgb(behind, kSelection);
    if (item.inUse) hatch(ps, behind);
    if (item.icon) ps.drawBitmap(*item.icon, {iconX, iconTop - LONG(item.icon->height())});
    // Without a font the icons are still drawn, just without titles.
    if (!font) continue;
    std::vector<std::string> lines = iconTitleLines(*font, item.title, kCellWidth - 8, kTitleLines);
    const FONTMETRICS& m = font->metrics();
    LONG top = iconTop - LONG(kIconSize) - 4;
    for (const std::string& line : lines) {
      LONG width = font->textWidth(line);
      LONG x = (r.xLeft + r.xRight - width) / 2;
      RECTL box{x - 2, top - m.lMaxBaselineExt, x + width + 2, top};
      ps.fillRectRgb(box, selected ? kSelection : background);
      // Text is placed by its baseline, which lies the font's ascent below the top of the line.
      ps.drawText({x, top - m.lMaxAscender}, line, selected ? kSelectedText : text);
      top -= m.lMaxBaselineExt;
    }
  }
}

std::vector<os2::drivers::IconInfo> IconView::icons(HWND window, POINTL offset) const {
  std::lock_guard guard(lock_);
  std::vector<os2::drivers::IconInfo> out;
  for (size_t i = 0; i < items_.size(); ++i) {
    RECTL r = cell(i);
    out.push_back({window,
                   items_[i].title,
                   {r.xLeft + offset.x, r.yBottom + offset.y, r.xRight + offset.x, r.yTop + offset.y}});
  }
  return out;
}

std::string IconView::titles() const {
  std::lock_guard guard(lock_);
  std::string out;
  for (const IconItem& item : items_) out += (out.empty() ? "" : "\n") + item.title;
  return out;
}

}  // namespace os2::wp
