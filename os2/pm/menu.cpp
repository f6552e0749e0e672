// The menu bar: a row of items; choosing one gives its owner WM_COMMAND.
// A menu without MS_ACTIONBAR is a pop-up (menu_popup).
#include <algorithm>
#include <cctype>
#include <vector>

#include "os2/dos/trace.h"
#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/last_error.h"
#include "os2/pm/menu_bar.h"
#include "os2/pm/menu_popup.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/painter.h"
#include "os2/pm/resources.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// Keyboard, mouse and message input all end in a WM_COMMAND posted to the bar's owner. menuBarKey
// works for a frame: it finds the nearest bar and either chooses an item by mnemonic at once or
// moves the focus into the bar with enter, after which onChar gets the keys until leave hands the
// focus back. The items live in the window tree and are copied out under its lock, while the
// selection and the focus to restore live in BarData. WinLoadMenu fills the items from a resource,
// and menuWndProc passes menus without MS_ACTIONBAR to the pop-up code.
constexpr LONG kItemPadding = 8;

// While the keyboard is in the menu bar: the item selected, and the window
// that had the focus, which gets it back when the keyboard leaves.
struct BarData : ControlData {
  // -1 means that no item is selected; otherwise it is an index into the window's items, not a
  // command id.
  int selected = -1;
  HWND restoreFocus = NULLHANDLE;
};

// Returns a copy, so callers can walk the items and call window functions after the tree lock is
// released. A window that is gone gives an empty list.
std::vector<std::pair<ULONG, std::string>> itemsOf(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window ? window->items : std::vector<std::pair<ULONG, std::string>>{};
}

// The keyboard leaves the menu bar: the focus goes back where it was.
void leave(HWND hwnd) {
  // Both fields are reset before the focus moves, so a WM_SETFOCUS that this causes finds nothing
  // selected and has nothing left to do.
  auto* data = controlData<BarData>(hwnd);
  HWND focus = data->restoreFocus;
  data->restoreFocus = NULLHANDLE;
  data->selected = -1;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // The focus is given back only while the bar still holds it; if another window has taken it,
  // that window keeps it. The remembered window may have been destroyed meanwhile.
  if (WinQueryFocus(HWND_DESKTOP) == hwnd && focus && WinIsWindow(NULLHANDLE, focus)) {
    WinSetFocus(HWND_DESKTOP, focus);
  }
}

// Leaves the bar first, so the focus is back in place before the owner gets the command. The
// command is posted, so this returns without waiting for the owner to handle it.
void choose(HWND hwnd, ULONG id) {
  leave(hwnd);
  WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

// The item whose mnemonic the letter is; -1 for none.
int itemWithMnemonic(const std::vector<std::pair<ULONG, std::string>>& items, char letter) {
  letter = char(std::tolower(static_cast<unsigned char>(letter)));
  // When two items share a mnemonic, the first one wins.
  for (size_t i = 0; i < items.size(); ++i) {
    if (mnemonicOf(items[i].second) == letter) return int(i);
  }
  return -1;
}

void enter(HWND bar) {
  if (itemsOf(bar).empty()) return;
  auto* data = controlData<BarData>(bar);
  data->selected = 0;
  // Must be read before the focus moves to the bar, or the bar would remember itself as the window
  // to go back to.
  data->restoreFocus = WinQueryFocus(HWND_DESKTOP);
  WinSetFocus(HWND_DESKTOP, bar);
  WinInvalidateRect(bar, nullptr, FALSE);
}

bool leavesTheBar(USHORT flags, USHORT vk) {
  bool loneAlt = (flags & KC_KEYUP) && (flags & KC_LONEKEY) && vk == VK_ALT;
  return loneAlt || (!(flags & KC_KEYUP) && (vk == VK_ESC || (vk == VK_F10 && !(flags & KC_ALT))));
}

// Keys while the keyboard is in the menu bar: Left and Right move along it,
// Enter or Down chooses, a letter chooses by mnemonic, Esc, F10 or Alt alone leave.
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  auto* data = controlData<BarData>(hwnd);
  const auto items = itemsOf(hwnd);
  // Tested before key releases are swallowed below, because Alt alone counts only when it is
  // released.
  if ((flags & KC_VIRTUALKEY) && leavesTheBar(flags, vk)) {
    leave(hwnd);
    return MRFROMSHORT(TRUE);
  }
  if ((flags & KC_KEYUP) || items.empty()) return MRFROMSHORT(TRUE);
  const int n = int(items.size());
  if (flags & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_LEFT:
      case VK_RIGHT:
        // Wraps at both ends: with three items, Left from item 0 gives (0 + 2) % 3 = 2, and Right
        // from item 2 gives 0. With nothing selected the move starts from item 0.
        data->selected = (std::max(data->selected, 0) + (vk == VK_RIGHT ? 1 : n - 1)) % n;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMSHORT(TRUE);
      case VK_NEWLINE:
      case VK_ENTER:
      case VK_DOWN:
        if (data->selected >= 0 && data->selected < n) choose(hwnd, items[size_t(data->selected)].first);
        return MRFROMSHORT(TRUE);
      default:
        break;
    }
  }
  // The upper bound keeps the cast to char from cutting a wider code down to some other letter.
  if ((flags & KC_CHAR) && ch > ' ' && ch < 0x100) {
    int index = itemWithMnemonic(items, char(ch));
    if (index >= 0) choose(hwnd, items[size_t(index)].first);
  }
  return MRFROMSHORT(TRUE);  // the menu bar takes every key while the keyboard is in it
}

// The items side by side from the left, each as wide as its text in the
// menu's font and the padding.
std::vector<RECTL> barLayout(const std::vector<std::pair<ULONG, std::string>>& items, const std::string& font,
                             LONG height) {
  std::vector<RECTL> out;
  LONG left = 0;
  for (auto& [id, text] : items) {
    // The padding goes on both sides: a text 30 pixels wide takes 30 + 16 = 46, so the next item
    // starts at 46.
    LONG width = textWidth(font, withoutMnemonic(text)) + 2 * kItemPadding;
    out.push_back({left, 0, left + width, height});
    left += width;
  }
  return out;
}

// Posts the command itself instead of calling choose, since menuWndProc has already called leave.
// Only x is compared, so the layout's height of 1 is arbitrary; a click right of the last item
// posts nothing.
MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
  LONG x = SHORT(SHORT1FROMMP(mp1));
  const auto items = itemsOf(hwnd);
  const std::vector<RECTL> rects = barLayout(items, windowFont(hwnd), 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (x >= rects[i].xLeft && x < rects[i].xRight) {
      WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, MPFROMSHORT(items[i].first),
                 MPFROM2SHORT(CMDSRC_MENU, TRUE));
      break;
    }
  }
  return MRFROMSHORT(TRUE);
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  RECTL r = painter.bounds();
  painter.fill(r, colour::kFace);
  LONG left = 0;
  const int selected = controlData<BarData>(hwnd)->selected;
  int index = 0;
  for (auto& [id, text] : itemsOf(hwnd)) {
    std::string shown = withoutMnemonic(text);
    // The same sum as in barLayout, which clicks are matched against: change both together, or a
    // click lands on a different item from the one painted there. Without a font each character
    // counts as 6 pixels, so "File" takes 24 + 16 = 40.
    LONG width =
        (painter.font() ? painter.font()->textWidth(shown) : LONG(shown.size()) * 6) + 2 * kItemPadding;
    const RECTL item{left, r.yBottom, left + width, r.yTop};
    const bool chosen = index++ == selected;
    if (chosen) painter.fill(item, colour::kTitle);
    painter.text(item, text, DT_CENTER | DT_VCENTER | DT_MNEMONIC, chosen ? colour::kWhite : colour::kBlack);
    left += width;
  }
}

}  // namespace

// True means the key was used up. F10 counts only without Shift, Ctrl or Alt; an Alt+letter that
// matches no mnemonic gives false, so the caller can still use it elsewhere.
bool menuBarKey(HWND frame, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  const bool virtualKey = flags & KC_VIRTUALKEY;
  const bool f10 = virtualKey && !(flags & (KC_KEYUP | KC_ALT | KC_SHIFT | KC_CTRL)) && vk == VK_F10;
  const bool loneAlt = virtualKey && (flags & KC_KEYUP) && (flags & KC_LONEKEY) && vk == VK_ALT;
  const bool altLetter =
      !(flags & KC_KEYUP) && (flags & KC_ALT) && (flags & KC_CHAR) && ch > ' ' && ch < 0x100;
  if (!f10 && !loneAlt && !altLetter) return false;
  HWND bar = NULLHANDLE;
  {
    // The nearest frame outwards with a menu bar; none while that frame is disabled.
    Locked tree;
    // Starts at the frame itself and goes out through the parents, stopping at the first one with
    // a visible bar. If that one is disabled the search ends there and does not try frames further
    // out.
    for (Window* window = tree->find(frame); window && !bar; window = tree->find(window->parent)) {
      if (!isFrameLike(*window)) continue;
      for (HWND child : window->children) {
        Window* c = tree->find(child);
        if (c->id == FID_MENU && (c->style & MS_ACTIONBAR) && (c->style & WS_VISIBLE)) bar = child;
      }
      if (bar && (window->style & WS_DISABLED)) return false;
    }
  }
  if (!bar) return false;
  if (altLetter) {
    const auto items = itemsOf(bar);
    int index = itemWithMnemonic(items, char(ch));
    if (index < 0) return false;
    choose(bar, items[size_t(index)].first);
    return true;
  }
  enter(bar);
  return true;
}

std::vector<RECTL> menuItemRects(const Window& menu) {
  if (menu.style & MS_ACTIONBAR) return barLayout(menu.items, menu.font, menu.cy);
  return popupItemRects(menu.items.size(), menu.font, menu.cx, menu.cy);
}

MRESULT menuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & MS_ACTIONBAR)) return popupMenuProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case MM_SELECTITEM:
      for (auto& item : itemsOf(hwnd)) {
        if (item.first == SHORT1FROMMP(mp1)) {
          choose(hwnd, item.first);
          return MRFROMSHORT(TRUE);
        }
      }
      return MRFROMSHORT(FALSE);
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(itemsOf(hwnd).size());
    case WM_BUTTON1DOWN:
      // Ends any keyboard selection before the click is matched to an item.
      leave(hwnd);
      return onButtonDown(hwnd, mp1);
    case WM_CHAR:
      return onChar(hwnd, mp1, mp2);
    case WM_SETFOCUS:
      // The focus taken elsewhere (a click, another window): the selection goes.
      if (!SHORT1FROMMP(mp2) && controlData<BarData>(hwnd)->selected >= 0) {
        controlData<BarData>(hwnd)->selected = -1;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return nullptr;
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm

using namespace os2::pm;

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  OS2_TRACE(pm, WinLoadMenu, hwndFrame, hmod, idMenu);
  if (!WinIsWindow(NULLHANDLE, hwndFrame)) return badWindow(NULLHANDLE);
  const RESOURCEDEF* res = findResource(hmod, RT_MENU, idMenu);
  if (!res) return NULLHANDLE;
  const auto* menu = static_cast<const MENUDEF*>(res->pData);
  // Everything is checked before the old menu is destroyed, so a bad resource leaves the frame
  // with the menu it had.
  if (res->cbData < sizeof(MENUDEF) || (menu->cItems && !menu->pItems) || menu->cItems > 256) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  if (HWND old = WinWindowFromID(hwndFrame, FID_MENU)) WinDestroyWindow(old);
  HWND hwnd = WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, menuBarHeight(),
                              hwndFrame, HWND_TOP, FID_MENU, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    for (ULONG i = 0; i < menu->cItems; ++i) {
      const MENUITEMDEF& item = menu->pItems[i];
      // Separators are dropped, so indexes into the window's items can differ from those in the
      // resource.
      if (item.afStyle & MIS_SEPARATOR) continue;
      window->items.emplace_back(item.id, item.pszText ? item.pszText : "");
    }
  }
  // Sent once the items are in place; the bar was created with no width, and this has the frame
  // arrange its parts anew.
  WinSendMsg(hwndFrame, WM_UPDATEFRAME, nullptr, nullptr);
  return hwnd;
}
