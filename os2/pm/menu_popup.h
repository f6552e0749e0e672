// Pop-up menus: a column of items shown over everything, holding the mouse
// and the keyboard until an item is chosen or the menu is dismissed.
#pragma once

#include <string>
#include <vector>

#include "os2/pm/window.h"
#include "os2/win.h"

namespace os2::pm {

struct PopupItem {
  USHORT id;
  std::string text;  // "~Close\tAlt+F4": the mnemonic, then the key that does the same
  bool enabled;
};

// Shows the items with their top-left corner at `topLeft` (screen
// coordinates, kept on the screen). A chosen item posts WM_SYSCOMMAND (with
// `sysCommands`) or WM_COMMAND to the owner. The focus comes back to the
// window that had it once the menu ends.
HWND openPopupMenu(HWND owner, const std::vector<PopupItem>& items, POINTL topLeft, bool sysCommands);
// The height the items take on the screen in a menu of this owner.
LONG popupMenuHeight(HWND owner, size_t items);

MRESULT popupMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Where each item of a menu shows, in the menu's coordinates: a menu bar's
// in a row, a pop-up's (of `count` items in `font`, cx by cy) in a column.
// The driver's view of the tree names with them what a click chose.
std::vector<RECTL> menuItemRects(const Window& menu);
std::vector<RECTL> popupItemRects(size_t count, const std::string& font, LONG cx, LONG cy);

}  // namespace os2::pm
