// The frame: border, title bar with the system menu's Close and the minimise
// button, an optional menu bar, and the icon.
#include "os2/gpi/bitmap.h"
#include "os2/pm/classes.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/painter.h"
#include "os2/pm/pointer.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

struct Layout {
  FrameParts parts;
  RECTL titleBar{};
  RECTL closeBox{};  // the system menu's place: a click closes
  RECTL minimizeBox{};
  ULONG frameFlags = 0;
  HWND menu = NULLHANDLE;
  HPOINTER icon = NULLHANDLE;
};

Layout layoutOf(HWND hwnd) {
  Layout layout;
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return layout;
  for (HWND child : window->children) {
    if (tree->find(child)->id == FID_MENU) layout.menu = child;
  }
  layout.frameFlags = window->frameFlags;
  layout.icon = window->icon;
  layout.parts = frameParts(window->style, window->frameFlags, layout.menu != NULLHANDLE);
  LONG b = layout.parts.border, t = layout.parts.titleBar;
  layout.titleBar = {b, window->cy - b - t, window->cx - b, window->cy - b};
  layout.closeBox = {b, layout.titleBar.yBottom, b + t, layout.titleBar.yTop};
  layout.minimizeBox = {window->cx - b - t, layout.titleBar.yBottom, window->cx - b, layout.titleBar.yTop};
  return layout;
}

void placeMenu(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  if (!layout.menu) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG b = layout.parts.border;
  WinSetWindowPos(layout.menu, NULLHANDLE, b, swp.cy - b - layout.parts.titleBar - kMenuBarHeight,
                  swp.cx - 2 * b, kMenuBarHeight, SWP_MOVE | SWP_SIZE);
}

bool inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

MRESULT onSysCommand(HWND hwnd, USHORT command) {
  switch (command) {
    case SC_CLOSE:
      return WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    case SC_MINIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
      return nullptr;
    case SC_RESTORE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
      return nullptr;
    default:
      return nullptr;
  }
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
  Layout layout = layoutOf(hwnd);
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  if ((layout.frameFlags & FCF_SYSMENU) && inside(layout.closeBox, x, y)) {
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    return MRFROMSHORT(TRUE);
  }
  if ((layout.frameFlags & FCF_MINBUTTON) && inside(layout.minimizeBox, x, y)) {
    bool minimized = WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED;
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(minimized ? SC_RESTORE : SC_MINIMIZE),
               MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    return MRFROMSHORT(TRUE);
  }
  return nullptr;
}

void onPaint(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  Painter painter(hwnd);
  if (!painter.ok()) return;
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kFace);
  if (layout.parts.border) painter.frame(all, colour::kWhite, colour::kShadow);
  if (!layout.parts.titleBar) return;
  painter.fill(layout.titleBar, colour::kTitle);
  RECTL caption = layout.titleBar;
  if (layout.frameFlags & FCF_SYSMENU) {
    const RECTL& box = layout.closeBox;
    if (auto icon = pointerPicture(layout.icon)) {
      painter.bitmap(*icon, {box.xLeft + (box.xRight - box.xLeft - LONG(icon->width())) / 2,
                             box.yBottom + (box.yTop - box.yBottom - LONG(icon->height())) / 2});
    } else {
      painter.fill({box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, colour::kFace);
    }
    caption.xLeft = box.xRight;
  }
  if (layout.frameFlags & FCF_MINBUTTON) {
    RECTL box = layout.minimizeBox;
    painter.fill({box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, colour::kFace);
    painter.fill({box.xLeft + 8, box.yBottom + 7, box.xRight - 8, box.yBottom + 10}, colour::kBlack);
    caption.xRight = box.xLeft;
  }
  painter.text(caption, windowText(hwnd), DT_CENTER | DT_VCENTER, colour::kWhite);
}

}  // namespace

MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SYSCOMMAND:
      return onSysCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_SETICON: {
      Locked tree;
      if (Window* window = tree->find(hwnd)) window->icon = HPOINTER(LONGFROMMP(mp1));
      return MRFROMSHORT(TRUE);
    }
    case WM_QUERYICON: {
      Locked tree;
      Window* window = tree->find(hwnd);
      return MRFROMLONG(window ? window->icon : NULLHANDLE);
    }
    case WM_UPDATEFRAME:
    case WM_SIZE:
      placeMenu(hwnd);
      return nullptr;
    case WM_MINMAXFRAME:
      return MRFROMSHORT(FALSE);
    case WM_BUTTON1DOWN:
      return onButtonDown(hwnd, mp1);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace os2::pm
