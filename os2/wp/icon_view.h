// Icons in a grid from the top left, each with its title under it: the
// desktop's and a folder window's contents. Click selects, a double click or
// Enter opens, arrow keys move the selection. Safe to use from any thread:
// the desktop paints it wherever the screen is repainted.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os2/drivers/desktop.h"
#include "os2/os2def.h"

namespace os2::gpi {
class Bitmap;
class PresentationSpace;
}  // namespace os2::gpi

namespace os2::wp {

struct IconItem {
  HOBJECT handle = NULLHANDLE;
  std::string title;
  std::shared_ptr<const os2::gpi::Bitmap> icon;
  bool inUse = false;  // its program runs, or its window is open: hatched behind the icon
};

class IconView {
 public:
  static constexpr LONG kCellWidth = 96;
  static constexpr LONG kCellHeight = 76;

  // New contents; the selection stays on the same object where it is still
  // there. The area that may look otherwise now (the rows the icons take,
  // before or after), empty when nothing does.
  RECTL setItems(std::vector<IconItem> items);
  // The area the grid fills, in the coordinates it is painted in.
  void setArea(const RECTL& area);

  // Selects the icon at the point (none outside every icon); true when that changed.
  bool selectAt(POINTL at);
  // The object of the icon at the point, or NULLHANDLE.
  HOBJECT objectAt(POINTL at) const;
  // Arrow keys move the selection (true when it moved); Enter gives the selected object.
  bool moveSelection(USHORT virtualKey);
  HOBJECT selectedObject() const;

  // `text` is the titles' colour on `background`.
  void paint(os2::gpi::PresentationSpace& ps, uint32_t text, uint32_t background) const;
  // The icons, `offset` added to their places (screen coordinates for a window's view).
  std::vector<os2::drivers::IconInfo> icons(HWND window, POINTL offset) const;
  // The titles, one a line: what the view shows, as text.
  std::string titles() const;

 private:
  int columns() const;
  RECTL cell(size_t index) const;    // under lock_
  RECTL rowsOf(size_t count) const;  // the full rows that `count` icons take, with the margin; under lock_
  int indexAt(POINTL at) const;      // under lock_

  mutable std::mutex lock_;
  std::vector<IconItem> items_;
  RECTL area_{};
  int selected_ = -1;
};

}  // namespace os2::wp
