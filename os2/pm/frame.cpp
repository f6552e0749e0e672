// The frame: border, title bar with the system-menu icon and the minimise
// button, an optional menu bar; dragged by its title bar; minimised, an icon
// with its title on the desktop.
#include "os2/pm/frame.h"

#include <algorithm>

#include "os2/gpi/bitmap.h"
#include "os2/pm/classes.h"
#include "os2/pm/focus.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/painter.h"
#include "os2/pm/pointer.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

struct FrameData : ControlData {
  bool immovable = false;
  bool dragging = false;
  POINTL grabbed{};  // the pointer's screen position when the drag began
  POINTL origin{};   // the frame's position then
};

struct Layout {
  FrameParts parts;
  RECTL titleBar{};
  RECTL sysMenuBox{};  // the icon: a click opens the system menu, a double click closes
  RECTL minimizeBox{};
  RECTL caption{};  // what is left of the title bar for the title
  ULONG style = 0;
  ULONG frameFlags = 0;
  HWND menu = NULLHANDLE;
  HPOINTER icon = NULLHANDLE;
  bool minimized = false;
};

Layout layoutOf(HWND hwnd) {
  Layout layout;
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return layout;
  for (HWND child : window->children) {
    if (tree->find(child)->id == FID_MENU) layout.menu = child;
  }
  layout.style = window->style;
  layout.frameFlags = window->frameFlags;
  layout.icon = window->icon;
  layout.minimized = window->style & WS_MINIMIZED;
  layout.parts = frameParts(window->style, window->frameFlags, layout.menu != NULLHANDLE);
  LONG b = layout.parts.border, t = layout.parts.titleBar;
  layout.titleBar = {b, window->cy - b - t, window->cx - b, window->cy - b};
  layout.caption = layout.titleBar;
  if (layout.frameFlags & FCF_SYSMENU) {
    layout.sysMenuBox = {b, layout.titleBar.yBottom, b + t, layout.titleBar.yTop};
    layout.caption.xLeft = layout.sysMenuBox.xRight;
  }
  if (layout.frameFlags & FCF_MINBUTTON) {
    layout.minimizeBox = {window->cx - b - t, layout.titleBar.yBottom, window->cx - b, layout.titleBar.yTop};
    layout.caption.xRight = layout.minimizeBox.xLeft;
  }
  return layout;
}

void placeMenu(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  if (!layout.menu) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG b = layout.parts.border;
  WinSetWindowPos(layout.menu, NULLHANDLE, b, swp.cy - b - layout.parts.titleBar - menuBarHeight(),
                  swp.cx - 2 * b, menuBarHeight(), SWP_MOVE | SWP_SIZE);
}

bool inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

POINTL screenPoint(HWND hwnd, MPARAM mp1) {
  POINTL origin = screenOriginOf(hwnd);
  return {origin.x + SHORT(SHORT1FROMMP(mp1)), origin.y + SHORT(SHORT2FROMMP(mp1))};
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
    case SC_MOVE:
      if (frameMovable(hwnd)) moveFrameWithKeys(hwnd);
      return nullptr;
    case SC_SYSMENU:
      openSystemMenu(hwnd);
      return nullptr;
    default:
      return nullptr;
  }
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
  Layout layout = layoutOf(hwnd);
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  if (layout.minimized) return MRFROMSHORT(TRUE);  // a double click restores it
  if ((layout.frameFlags & FCF_SYSMENU) && inside(layout.sysMenuBox, x, y)) {
    openSystemMenu(hwnd);
    return MRFROMSHORT(TRUE);
  }
  if ((layout.frameFlags & FCF_MINBUTTON) && inside(layout.minimizeBox, x, y)) {
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    return MRFROMSHORT(TRUE);
  }
  if (layout.parts.titleBar && inside(layout.titleBar, x, y) && frameMovable(hwnd)) {
    auto* data = controlData<FrameData>(hwnd);
    data->dragging = true;
    data->grabbed = screenPoint(hwnd, mp1);
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    data->origin = {swp.x, swp.y};
    WinSetCapture(HWND_DESKTOP, hwnd);
    return MRFROMSHORT(TRUE);
  }
  return nullptr;
}

// While the title bar is held the frame follows the pointer: it moves by
// the distance the pointer went since the button went down.
MRESULT onMouseMove(HWND hwnd, MPARAM mp1, bool last) {
  auto* data = controlData<FrameData>(hwnd);
  if (!data->dragging) return nullptr;
  POINTL now = screenPoint(hwnd, mp1);
  WinSetWindowPos(hwnd, NULLHANDLE, data->origin.x + now.x - data->grabbed.x,
                  data->origin.y + now.y - data->grabbed.y, 0, 0, SWP_MOVE);
  if (last) {
    data->dragging = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  }
  return MRFROMSHORT(TRUE);
}

MRESULT onDoubleClick(HWND hwnd, MPARAM mp1) {
  Layout layout = layoutOf(hwnd);
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  if (layout.minimized) {
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    return MRFROMSHORT(TRUE);
  }
  if ((layout.frameFlags & FCF_SYSMENU) && inside(layout.sysMenuBox, x, y)) {
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    return MRFROMSHORT(TRUE);
  }
  return nullptr;
}

// The title as a line: tabs and line ends shown as blanks, trailing blanks dropped.
std::string titleLine(const std::string& text) {
  std::string line = text;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void paintMinimized(HWND hwnd, const Layout& layout, Painter& painter) {
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kDesktop);
  LONG iconTop = all.yTop - 2;
  if (auto icon = pointerPicture(layout.icon, kMinimizedIconSize)) {
    painter.bitmap(*icon, {(all.xRight - LONG(icon->width())) / 2, iconTop - LONG(icon->height())});
  }
  painter.setFont(kDialogFont);
  painter.text({0, 0, all.xRight, iconTop - kMinimizedIconSize - 2}, titleLine(windowText(hwnd)),
               DT_CENTER | DT_TOP | DT_WORDBREAK, colour::kWhite);
}

void onPaint(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  Painter painter(hwnd);
  if (!painter.ok()) return;
  if (layout.minimized) return paintMinimized(hwnd, layout, painter);
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kFace);
  if (layout.parts.border) painter.frame(all, colour::kWhite, colour::kShadow);
  if (!layout.parts.titleBar) return;
  painter.fill(layout.titleBar, frameShowsActive(hwnd) ? colour::kTitle : colour::kInactiveTitle);
  if (layout.frameFlags & FCF_SYSMENU) {
    const RECTL& box = layout.sysMenuBox;
    if (auto icon = pointerPicture(layout.icon)) {
      painter.bitmap(*icon, {box.xLeft + (box.xRight - box.xLeft - LONG(icon->width())) / 2,
                             box.yBottom + (box.yTop - box.yBottom - LONG(icon->height())) / 2});
    } else {
      painter.fill({box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, colour::kFace);
      painter.fill({box.xLeft + 6, box.yBottom + 9, box.xRight - 6, box.yBottom + 12}, colour::kBlack);
    }
  }
  if (layout.frameFlags & FCF_MINBUTTON) {
    RECTL box = layout.minimizeBox;
    painter.fill({box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, colour::kFace);
    painter.frame({box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, colour::kWhite,
                  colour::kShadow);
    painter.fill({box.xLeft + 8, box.yBottom + 7, box.xRight - 8, box.yBottom + 10}, colour::kBlack);
  }
  painter.text(layout.caption, titleLine(windowText(hwnd)), DT_CENTER | DT_VCENTER, colour::kWhite);
}

}  // namespace

std::vector<RECTL> titleBarsOnScreen(HWND frame) {
  std::vector<RECTL> bars;
  Locked tree;
  std::vector<HWND> pending{frame};
  while (!pending.empty()) {
    Window* window = tree->find(pending.back());
    pending.pop_back();
    if (!window) continue;
    pending.insert(pending.end(), window->children.begin(), window->children.end());
    if (!isFrameLike(*window) || !tree->visible(*window)) continue;
    bool hasMenu = false;
    for (HWND child : window->children) hasMenu = hasMenu || tree->find(child)->id == FID_MENU;
    const FrameParts parts = frameParts(window->style, window->frameFlags, hasMenu);
    if (!parts.titleBar) continue;
    const POINTL at = tree->screenOrigin(*window);
    const LONG b = parts.border, t = parts.titleBar;
    bars.push_back({at.x + b, at.y + window->cy - b - t, at.x + window->cx - b, at.y + window->cy - b});
  }
  return bars;
}

void setFrameMovable(HWND frame, bool movable) { controlData<FrameData>(frame)->immovable = !movable; }

bool frameMovable(HWND frame) {
  auto data = std::static_pointer_cast<FrameData>(controlDataOf(frame));
  return !data || !data->immovable;
}

namespace {

// Whether the frame offers a system command: what its flags and state allow.
bool offers(const Window& frame, USHORT command) {
  switch (command) {
    case SC_RESTORE:
      return frame.style & WS_MINIMIZED;
    case SC_MOVE:
      return frame.frameFlags & FCF_TITLEBAR;
    case SC_MINIMIZE:
      return frame.frameFlags & FCF_MINBUTTON;
    case SC_SYSMENU:
      return frame.frameFlags & FCF_SYSMENU;
    default:
      return true;  // every frame can be closed
  }
}

}  // namespace

HWND frameForCommand(HWND frame, USHORT command) {
  // From the frame that has the key out to the one on the desktop: the first
  // that offers the command takes it, unless it is disabled (the owner of a
  // modal dialog, which takes no input until the dialog ends).
  Locked tree;
  for (Window* window = tree->find(frame); window; window = tree->find(window->parent)) {
    if (!isFrameLike(*window) || !offers(*window, command)) continue;
    return (window->style & WS_DISABLED) ? NULLHANDLE : window->hwnd;
  }
  return NULLHANDLE;
}

bool frameSystemKey(HWND frame, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return false;
  USHORT command = 0;
  bool alt = flags & KC_ALT;
  bool virtualKey = flags & KC_VIRTUALKEY;
  if (virtualKey && alt && vk == VK_F4) command = SC_CLOSE;
  if (virtualKey && alt && vk == VK_F5) command = SC_RESTORE;
  if (virtualKey && alt && vk == VK_F7) command = SC_MOVE;
  if (virtualKey && alt && vk == VK_F9) command = SC_MINIMIZE;
  bool space = (virtualKey && vk == VK_SPACE) || ((flags & KC_CHAR) && ch == ' ');
  bool shiftEsc = virtualKey && vk == VK_ESC && (flags & KC_SHIFT);
  if ((alt && space) || shiftEsc) command = SC_SYSMENU;
  if (!command) return false;
  HWND target = frameForCommand(frame, command);
  if (!target) return false;
  WinPostMsg(target, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  return true;
}

MRESULT frameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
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
    case WM_MOUSEMOVE:
      return onMouseMove(hwnd, mp1, false);
    case WM_BUTTON1UP:
      return onMouseMove(hwnd, mp1, true);
    case WM_BUTTON1DBLCLK:
      return onDoubleClick(hwnd, mp1);
    case WM_CHAR:
      if (frameSystemKey(hwnd, mp1, mp2)) return MRFROMSHORT(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT titleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace os2::pm
