// The menu bar: a row of items; choosing one gives its owner WM_COMMAND.
// A menu without MS_ACTIONBAR is a pop-up (menu_popup).
#include <vector>

#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/last_error.h"
#include "os2/pm/menu_popup.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/painter.h"
#include "os2/pm/resources.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"
#include "os2/dos/trace.h"

namespace os2::pm {
namespace {

constexpr LONG kItemPadding = 8;

std::vector<MenuItem> itemsOf(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window ? window->items : std::vector<MenuItem>{};
}

void choose(HWND hwnd, ULONG id) {
  WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

// The items side by side from the left, each as wide as its text in the
// menu's font and the padding.
std::vector<RECTL> barLayout(const std::vector<MenuItem>& items, const std::string& font, LONG height) {
  std::vector<RECTL> out;
  LONG left = 0;
  for (const MenuItem& item : items) {
    LONG width = textWidth(font, withoutMnemonic(item.text)) + 2 * kItemPadding;
    out.push_back({left, 0, left + width, height});
    left += width;
  }
  return out;
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
  LONG x = SHORT(SHORT1FROMMP(mp1));
  auto items = itemsOf(hwnd);
  std::vector<RECTL> rects = barLayout(items, windowFont(hwnd), 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (x >= rects[i].xLeft && x < rects[i].xRight) {
      choose(hwnd, items[i].id);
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
  for (const MenuItem& item : itemsOf(hwnd)) {
    const std::string& text = item.text;
    std::string shown = withoutMnemonic(text);
    LONG width =
        (painter.font() ? painter.font()->textWidth(shown) : LONG(shown.size()) * 6) + 2 * kItemPadding;
    painter.text({left, r.yBottom, left + width, r.yTop}, text, DT_CENTER | DT_VCENTER | DT_MNEMONIC,
                 colour::kBlack);
    left += width;
  }
}

}  // namespace

std::vector<RECTL> menuItemRects(const Window& menu) {
  if (menu.style & MS_ACTIONBAR) return barLayout(menu.items, menu.font, menu.cy);
  return popupItemRects(menu.items.size(), menu.font, menu.cx, menu.cy);
}

MRESULT menuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & MS_ACTIONBAR)) return popupMenuProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case MM_SELECTITEM:
      for (auto& item : itemsOf(hwnd)) {
        if (item.id == SHORT1FROMMP(mp1)) {
          choose(hwnd, item.id);
          return MRFROMSHORT(TRUE);
        }
      }
      return MRFROMSHORT(FALSE);
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(itemsOf(hwnd).size());
    case WM_BUTTON1DOWN:
      return onButtonDown(hwnd, mp1);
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
  if (res->cbData < sizeof(MENUDEF) || (menu->cItems && !menu->pItems) || menu->cItems > 256) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  if (HWND old = WinWindowFromID(hwndFrame, FID_MENU)) WinDestroyWindow(old);
  HWND hwnd = WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, menuBarHeight(), hwndFrame,
                              HWND_TOP, FID_MENU, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    for (ULONG i = 0; i < menu->cItems; ++i) {
      const MENUITEMDEF& item = menu->pItems[i];
      if (item.afStyle & MIS_SEPARATOR) continue;
      window->items.push_back({item.id, item.pszText ? item.pszText : ""});
    }
  }
  WinSendMsg(hwndFrame, WM_UPDATEFRAME, nullptr, nullptr);
  return hwnd;
}
