// Pop-up menus: the items in a column, the one under the pointer or chosen
// by the arrow keys highlighted; a click elsewhere or Esc dismisses it.
#include "os2/pm/menu_popup.h"

#include <algorithm>
#include <cctype>

#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"
#include "os2/pm/fonts.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/painter.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// Runs one pop-up menu as a window of its own above the desktop. openPopupMenu measures the items,
// creates the window, fills its PopupData and then takes the focus and the capture, so that keys
// and mouse messages reach popupMenuProc. Arrow keys and the pointer only move `selected`; Enter,
// a mnemonic, a button release and MM_SELECTITEM all go to choose. Both choosing and dismissing
// pass through end, which destroys the window, so nothing may touch the window or its data
// afterwards.
constexpr LONG kPadding = 8;  // left and right of the texts
constexpr LONG kEdge = 2;     // the raised border

struct PopupData : ControlData {
  std::vector<PopupItem> items;
  bool sysCommands = false;
  int selected = -1;
  HWND restoreFocus = NULLHANDLE;
};

// A line of the menu's font (its owner's) and a little room.
LONG rowHeight(const std::string& font) {
  // An empty name means the system font. When the name yields no font, the system cell height
  // stands in.
  auto f = fontNamed(font.empty() ? kSystemFont : font);
  return (f ? f->metrics().lMaxBaselineExt : systemCellHeight()) + 4;
}
LONG rowHeight(HWND hwnd) { return rowHeight(windowFont(hwnd)); }

// The item at window coordinate y; -1 for none.
int itemAt(const PopupData& data, HWND hwnd, LONG x, LONG y) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  if (x < 0 || x >= swp.cx) return -1;
  // y counts from the bottom, rows from the top. With cy 104 and rows of 20, y = 81 gives 21 from
  // the top, which is row 1.
  LONG fromTop = swp.cy - kEdge - y;
  // Needed before the division, which rounds towards zero: a point on the top border would
  // otherwise count as row 0.
  if (fromTop < 0) return -1;
  int row = int(fromTop / rowHeight(hwnd));
  return row < int(data.items.size()) ? row : -1;
}

}  // namespace

// The rows itemAt finds and onPaint fills, across the whole width.
std::vector<RECTL> popupItemRects(size_t count, const std::string& font, LONG cx, LONG cy) {
  std::vector<RECTL> out;
  const LONG height = rowHeight(font);
  for (size_t i = 0; i < count; ++i) {
    // With cy 104 and rows of 20, item 0 takes 82 to 102 and item 1 takes 62 to 82.
    LONG top = cy - kEdge - LONG(i) * height;
    out.push_back({0, top - height, cx, top});
  }
  return out;
}

namespace {

void end(HWND hwnd) {
  auto* data = controlData<PopupData>(hwnd);
  // Read while the window still exists, for use after it is destroyed.
  HWND focus = data->restoreFocus;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinDestroyWindow(hwnd);
  // The window that had the focus may have been destroyed while the menu was up.
  if (focus && WinIsWindow(NULLHANDLE, focus)) WinSetFocus(HWND_DESKTOP, focus);
}

void choose(HWND hwnd, int index) {
  auto* data = controlData<PopupData>(hwnd);
  // With nothing selected (-1) or a disabled item, the menu simply stays up.
  if (index < 0 || index >= int(data->items.size()) || !data->items[size_t(index)].enabled) return;
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  USHORT id = data->items[size_t(index)].id;
  ULONG msg = data->sysCommands ? WM_SYSCOMMAND : WM_COMMAND;
  // Owner, id and message are copied before this, since the data is not to be used after it. The
  // command is posted once capture and focus are given back.
  end(hwnd);
  WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

void select(HWND hwnd, int index) {
  auto* data = controlData<PopupData>(hwnd);
  // Pointer moves within one row cause no repaint.
  if (data->selected == index) return;
  data->selected = index;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The next enabled item from the selection, down or up, round the end.
void step(HWND hwnd, int direction) {
  auto* data = controlData<PopupData>(hwnd);
  int n = int(data->items.size());
  int at = data->selected;
  for (int i = 0; i < n; ++i) {
    // Without a selection, down starts at the first item and up at the last. Adding n keeps the
    // remainder from going negative: from 0 upwards in a menu of 3, (0 - 1 + 3) % 3 = 2. At most n
    // tries are made, so a menu with all items disabled ends the loop.
    at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
    if (data->items[size_t(at)].enabled) return select(hwnd, at);
  }
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return MRFROMSHORT(TRUE);
  auto* data = controlData<PopupData>(hwnd);
  if (flags & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_DOWN:
        step(hwnd, 1);
        return MRFROMSHORT(TRUE);
      case VK_UP:
        step(hwnd, -1);
        return MRFROMSHORT(TRUE);
      case VK_NEWLINE:
      case VK_ENTER:
        choose(hwnd, data->selected);
        return MRFROMSHORT(TRUE);
      case VK_ESC:
        end(hwnd);
        return MRFROMSHORT(TRUE);
      default:
        break;
    }
  }
  // The lower bound also keeps out 0, which mnemonicOf returns for a text without a mnemonic.
  if ((flags & KC_CHAR) && ch > ' ' && ch < 0x100) {
    char letter = char(std::tolower(ch));
    for (size_t i = 0; i < data->items.size(); ++i) {
      if (data->items[i].enabled && mnemonicOf(data->items[i].text) == letter) {
        choose(hwnd, int(i));
        // The menu is gone after choose, so the loop must not look at its items again. Of items
        // sharing a letter, the first enabled one wins.
        break;
      }
    }
  }
  return MRFROMSHORT(TRUE);  // a menu that is up takes every key
}

// A button pressed outside the menu dismisses it; a double click there goes
// on to the window beneath once the menu is gone (the owner's system-menu
// icon closes the window on a double click).
MRESULT onButton(HWND hwnd, ULONG msg, MPARAM mp1) {
  auto* data = controlData<PopupData>(hwnd);
  // The capture also brings positions left of or below the menu; without the signed cast, -5 would
  // read as 65531.
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  int index = itemAt(*data, hwnd, x, y);
  if (index >= 0) {
    // Only the release chooses, so the button can be pressed on one item and let go on another.
    if (msg == WM_BUTTON1UP) choose(hwnd, index);
    return MRFROMSHORT(TRUE);
  }
  if (msg == WM_BUTTON1UP) return MRFROMSHORT(TRUE);  // the release of the click that opened it
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  POINTL mine = screenOriginOf(hwnd), theirs = screenOriginOf(owner);
  // Worked out while the menu still has a place on the screen. With the menu at 300 and the owner
  // at 250, x = -20 becomes 30.
  POINTL at{x + mine.x - theirs.x, y + mine.y - theirs.y};
  end(hwnd);
  if (msg == WM_BUTTON1DBLCLK && owner) WinPostMsg(owner, msg, MPFROM2SHORT(at.x, at.y), nullptr);
  return MRFROMSHORT(TRUE);
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  auto* data = controlData<PopupData>(hwnd);
  RECTL r = painter.bounds();
  painter.fill(r, colour::kFace);
  painter.frame(r, colour::kWhite, colour::kShadow);
  LONG top = r.yTop - kEdge;
  for (size_t i = 0; i < data->items.size(); ++i) {
    const PopupItem& item = data->items[i];
    // These rows must keep the height and order itemAt uses, or a click would choose another item
    // than the one shown.
    RECTL row{kEdge, top - rowHeight(hwnd), r.xRight - kEdge, top};
    bool selected = int(i) == data->selected;
    if (selected) painter.fill(row, colour::kTitle);
    uint32_t ink = !item.enabled ? colour::kDisabledText : selected ? colour::kWhite : colour::kBlack;
    size_t tab = item.text.find('\t');
    RECTL inner{row.xLeft + kPadding, row.yBottom, row.xRight - kPadding, row.yTop};
    // Without a tab, `tab` is npos and substr takes the whole text.
    painter.text(inner, item.text.substr(0, tab), DT_LEFT | DT_VCENTER | DT_MNEMONIC, ink);
    if (tab != std::string::npos) painter.text(inner, item.text.substr(tab + 1), DT_RIGHT | DT_VCENTER, ink);
    top -= rowHeight(hwnd);
  }
}

}  // namespace

LONG popupMenuHeight(HWND owner, size_t items) {
  return LONG(items) * rowHeight(windowFont(owner)) + 2 * kEdge;
}

HWND openPopupMenu(HWND owner, const std::vector<PopupItem>& items, POINTL topLeft, bool sysCommands) {
  LONG width = 0;
  const std::string font = windowFont(owner);  // the menu's own, once made
  for (const PopupItem& item : items) {
    size_t tab = item.text.find('\t');
    LONG w = textWidth(font, withoutMnemonic(item.text.substr(0, tab)));
    // The gap between text and key is 24: a text of 60 and a key of 40 need 124, and 144 with
    // padding and borders.
    if (tab != std::string::npos) w += 3 * kPadding + textWidth(font, item.text.substr(tab + 1));
    width = std::max(width, w);
  }
  width += 2 * (kPadding + kEdge);
  LONG height = popupMenuHeight(owner, items.size());
  // The inner max keeps the upper bound from falling below 0 when the menu is wider than the
  // screen; such a menu starts at 0.
  LONG x = std::clamp<LONG>(topLeft.x, 0, std::max<LONG>(0, os2::gpi::desktopScreen().width() - width));
  // A window is placed by its bottom edge, hence the height taken off the top.
  LONG y =
      std::clamp<LONG>(topLeft.y - height, 0, std::max<LONG>(0, os2::gpi::desktopScreen().height() - height));
  // Asked before the menu takes the focus itself.
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", WS_VISIBLE | WS_SAVEBITS, x, y, width, height, owner,
                              HWND_TOP, FID_SYSMENU, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    for (const PopupItem& item : items) {
      window->items.emplace_back(item.id, item.text);
      if (!item.enabled) window->disabledItems.push_back(item.id);
    }
  }
  auto* data = controlData<PopupData>(hwnd);
  // Filled before focus and capture are taken, so the first key or click finds the items.
  data->items = items;
  data->sysCommands = sysCommands;
  data->restoreFocus = focus;
  WinSetFocus(HWND_DESKTOP, hwnd);
  WinSetCapture(HWND_DESKTOP, hwnd);
  // The window was visible before it had any items, so it paints again.
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return hwnd;
}

MRESULT popupMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CHAR:
      return onChar(hwnd, mp1, mp2);
    case WM_MOUSEMOVE: {
      int index =
          itemAt(*controlData<PopupData>(hwnd), hwnd, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)));
      // Off the items the last highlight stays, and the arrow keys go on from there.
      if (index >= 0) select(hwnd, index);
      return MRFROMSHORT(TRUE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
      return onButton(hwnd, msg, mp1);
    case MM_SELECTITEM: {
      auto* data = controlData<PopupData>(hwnd);
      for (size_t i = 0; i < data->items.size(); ++i) {
        // Disabled items are passed over; the answer is FALSE when no enabled item has the id.
        if (data->items[i].id == SHORT1FROMMP(mp1) && data->items[i].enabled) {
          choose(hwnd, int(i));
          return MRFROMSHORT(TRUE);
        }
      }
      return MRFROMSHORT(FALSE);
    }
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(controlData<PopupData>(hwnd)->items.size());
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
