// The frame: border, title bar with the system-menu icon and the minimise
// and maximise buttons, an optional menu bar and the client below them;
// dragged by its title bar, sized by its sizing border; minimised, an icon
// with its title on the desktop.
#include "os2/pm/frame.h"

#include <algorithm>

#include "os2/gpi/bitmap.h"
#include "os2/pm/classes.h"
#include "os2/pm/focus.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/menu_bar.h"
#include "os2/pm/painter.h"
#include "os2/pm/pointer.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// Which edges of the frame a drag on its sizing border moves.
enum Edge : unsigned { kLeft = 1, kRight = 2, kBottom = 4, kTop = 8 };

struct FrameData : ControlData {
  bool immovable = false;
  bool dragging = false;
  unsigned sizing = 0;  // Edge bits while the sizing border is dragged
  POINTL grabbed{};     // the pointer's screen position when the drag began
  SWP origin{};         // the frame's position and size then
};

// The smallest a frame is sized to: its title bar's buttons and a little of the caption.
constexpr LONG kMinSizedWidth = 120, kMinSizedHeight = 60;

struct Layout {
  FrameParts parts;
  RECTL titleBar{};
  RECTL sysMenuBox{};  // the icon: a click opens the system menu, a double click closes
  RECTL minimizeBox{};
  RECTL maximizeBox{};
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
  // The buttons at the right: maximise outermost, minimise left of it.
  LONG right = window->cx - b;
  if (layout.frameFlags & FCF_MAXBUTTON) {
    layout.maximizeBox = {right - t, layout.titleBar.yBottom, right, layout.titleBar.yTop};
    right -= t;
  }
  if (layout.frameFlags & FCF_MINBUTTON) {
    layout.minimizeBox = {right - t, layout.titleBar.yBottom, right, layout.titleBar.yTop};
    right -= t;
  }
  layout.caption.xRight = right;
  return layout;
}

// The client fills what the border, the title bar and the menu bar leave.
void placeClient(HWND hwnd, const Layout& layout) {
  HWND client = WinWindowFromID(hwnd, FID_CLIENT);
  if (!client) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  const FrameParts& p = layout.parts;
  WinSetWindowPos(client, NULLHANDLE, p.border, p.border, std::max<LONG>(0, swp.cx - 2 * p.border),
                  std::max<LONG>(0, swp.cy - 2 * p.border - p.titleBar - p.menuBar), SWP_MOVE | SWP_SIZE);
}

bool sizable(const Layout& layout) {
  return (layout.style & FS_SIZEBORDER) || (layout.frameFlags & FCF_SIZEBORDER);
}

void placeMenu(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  if (!layout.menu) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG b = layout.parts.border;
  // The menu bar lies directly under the title bar, between the side borders. It must be placed
  // again whenever the frame's size changes, as its y is counted from the top.
  WinSetWindowPos(layout.menu, NULLHANDLE, b, swp.cy - b - layout.parts.titleBar - menuBarHeight(),
                  swp.cx - 2 * b, menuBarHeight(), SWP_MOVE | SWP_SIZE);
}

bool inside(const RECTL& r, LONG x, LONG y) {
  // The right and top edges are outside, so neighbouring boxes never both claim a point and an
  // empty box holds none.
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

POINTL screenPoint(HWND hwnd, MPARAM mp1) {
  POINTL origin = screenOriginOf(hwnd);
  // The casts to SHORT keep the sign: during a capture the pointer can be left of or below the
  // frame, and 0xFFFB must count as -5, not 65531.
  return {origin.x + SHORT(SHORT1FROMMP(mp1)), origin.y + SHORT(SHORT2FROMMP(mp1))};
}

// The mouse is captured for a drag or a sizing from the point pressed; the
// caller says which.
FrameData* grabFrame(HWND hwnd, MPARAM mp1) {
  auto* data = controlData<FrameData>(hwnd);
  data->grabbed = screenPoint(hwnd, mp1);
  WinQueryWindowPos(hwnd, &data->origin);
  WinSetCapture(HWND_DESKTOP, hwnd);
  return data;
}

MRESULT onSysCommand(HWND hwnd, USHORT command) {
  switch (command) {
    case SC_CLOSE:
      return WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    case SC_MINIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
      return nullptr;
    case SC_MAXIMIZE:
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED) return nullptr;
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
      return nullptr;
    case SC_RESTORE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
      return nullptr;
    case SC_MOVE:
      if (frameMovable(hwnd)) trackFrameWithKeys(hwnd, false);
      return nullptr;
    case SC_SIZE:
      trackFrameWithKeys(hwnd, true);
      return nullptr;
    case SC_SYSMENU:
      openSystemMenu(hwnd);
      return nullptr;
    default:
      return nullptr;
  }
}

// The edges a press at (x, y) takes hold of: on a sizing border, those
// within a title bar's height of the corner it is near as well.
unsigned sizingEdges(HWND hwnd, const Layout& layout, LONG x, LONG y) {
  if (!sizable(layout)) return 0;
  if (layout.style & (WS_MINIMIZED | WS_MAXIMIZED)) return 0;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  const LONG b = layout.parts.border, corner = std::max<LONG>(layout.parts.titleBar, 2 * b);
  if (x >= b && x < swp.cx - b && y >= b && y < swp.cy - b) return 0;  // inside the border
  unsigned edges = 0;
  if (x < corner) edges |= kLeft;
  if (x >= swp.cx - corner) edges |= kRight;
  if (y < corner) edges |= kBottom;
  if (y >= swp.cy - corner) edges |= kTop;
  return edges;
}

// A click on a frame whose windows do not have the focus makes it active:
// the focus goes back to the window in it that had it last, else to the frame.
void activateOnClick(HWND frame) {
  HWND target;
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  {
    Locked tree;
    Window* window = tree->find(frame);
    if (!window) return;
    if (focus == frame || tree->isDescendant(focus, frame)) return;
    bool inside = window->focus && tree->find(window->focus) && tree->isDescendant(window->focus, frame);
    target = inside ? window->focus : frame;
  }
  WinSetFocus(HWND_DESKTOP, target);
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
  activateOnClick(hwnd);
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
  if ((layout.frameFlags & FCF_MAXBUTTON) && inside(layout.maximizeBox, x, y)) {
    USHORT command = (layout.style & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE;
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    return MRFROMSHORT(TRUE);
  }
  if (unsigned edges = sizingEdges(hwnd, layout, x, y)) {
    grabFrame(hwnd, mp1)->sizing = edges;
    return MRFROMSHORT(TRUE);
  }
  if (layout.parts.titleBar && inside(layout.titleBar, x, y) && frameMovable(hwnd)) {
    grabFrame(hwnd, mp1)->dragging = true;
    return MRFROMSHORT(TRUE);
  }
  return nullptr;
}

// While the title bar is held the frame follows the pointer: it moves by
// the distance the pointer went since the button went down.
// While the sizing border is held the edges it took follow the pointer, down
// to the smallest size.
void sizeBy(HWND hwnd, const FrameData& data, POINTL now) {
  LONG dx = now.x - data.grabbed.x, dy = now.y - data.grabbed.y;
  LONG left = data.origin.x, right = data.origin.x + data.origin.cx;
  LONG bottom = data.origin.y, top = data.origin.y + data.origin.cy;
  if (data.sizing & kLeft) left = std::min(left + dx, right - kMinSizedWidth);
  if (data.sizing & kRight) right = std::max(right + dx, left + kMinSizedWidth);
  if (data.sizing & kBottom) bottom = std::min(bottom + dy, top - kMinSizedHeight);
  if (data.sizing & kTop) top = std::max(top + dy, bottom + kMinSizedHeight);
  WinSetWindowPos(hwnd, NULLHANDLE, left, bottom, right - left, top - bottom, SWP_MOVE | SWP_SIZE);
}

MRESULT onMouseMove(HWND hwnd, MPARAM mp1, bool last) {
  auto* data = controlData<FrameData>(hwnd);
  if (data->sizing) {
    sizeBy(hwnd, *data, screenPoint(hwnd, mp1));
    if (last) {
      data->sizing = 0;
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    return MRFROMSHORT(TRUE);
  }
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
    // Tested before the system-menu box, because a minimised frame is restored by a double click
    // anywhere on it.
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
  // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void paintMinimized(HWND hwnd, const Layout& layout, Painter& painter) {
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kDesktop);
  // The y axis points up, so the icon and the title are placed by counting down from the top.
  LONG iconTop = all.yTop - 2;
  if (auto icon = pointerPicture(layout.icon, kMinimizedIconSize)) {
    painter.bitmap(*icon, {(all.xRight - LONG(icon->width())) / 2, iconTop - LONG(icon->height())});
  }
  painter.setFont(kDialogFont);
  // The title starts below the nominal icon size, not below the picture's real height, so it keeps
  // its place when the icon is smaller or missing.
  painter.text({0, 0, all.xRight, iconTop - kMinimizedIconSize - 2}, titleLine(windowText(hwnd)),
               DT_CENTER | DT_TOP | DT_WORDBREAK, colour::kWhite);
}

// A raised button with a window in it: a large one to maximise, two small
// overlapping ones to restore a maximised frame.
void paintMaximizeButton(Painter& painter, const Layout& layout) {
  const RECTL& box = layout.maximizeBox;
  RECTL face{box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3};
  painter.fill(face, colour::kFace);
  painter.frame(face, colour::kWhite, colour::kShadow);
  auto window = [&](const RECTL& r) {
    painter.frame(r, colour::kBlack, colour::kBlack);
    painter.fill({r.xLeft, r.yTop - 2, r.xRight, r.yTop}, colour::kBlack);  // its title bar
  };
  if (layout.style & WS_MAXIMIZED) {
    window({face.xLeft + 5, face.yBottom + 5, face.xRight - 3, face.yTop - 3});
    window({face.xLeft + 3, face.yBottom + 3, face.xRight - 5, face.yTop - 5});
  } else {
    window({face.xLeft + 3, face.yBottom + 3, face.xRight - 3, face.yTop - 3});
  }
}

void onPaint(HWND hwnd) {
  Layout layout = layoutOf(hwnd);
  Painter painter(hwnd);
  if (!painter.ok()) return;
  if (layout.minimized) return paintMinimized(hwnd, layout, painter);
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kFace);
  if (sizable(layout)) {
    // A sizing border is a raised band: lit outside, its inner edge sunk
    // towards the window.
    const LONG b = layout.parts.border;
    painter.frame(all, colour::kWhite, colour::kBlack);
    painter.frame({b - 1, b - 1, all.xRight - b + 1, all.yTop - b + 1}, colour::kShadow, colour::kWhite);
  } else if (layout.parts.border) {
    painter.frame(all, colour::kWhite, colour::kShadow);
  }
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
  if (layout.frameFlags & FCF_MAXBUTTON) paintMaximizeButton(painter, layout);
  painter.text(layout.caption, titleLine(windowText(hwnd)), DT_CENTER | DT_VCENTER, colour::kWhite);
}

}  // namespace

// Walks the whole tree under the frame with its own stack, as frames inside it have title bars
// that change with the focus too. The result is empty when no title bar shows.
std::vector<RECTL> titleBarsOnScreen(HWND frame) {
  std::vector<RECTL> bars;
  Locked tree;
  std::vector<HWND> pending{frame};
  while (!pending.empty()) {
    Window* window = tree->find(pending.back());
    pending.pop_back();
    if (!window) continue;
    // Children are queued before the tests below, since a window that is no frame, or a frame
    // without a title bar, can still hold a frame that has one.
    pending.insert(pending.end(), window->children.begin(), window->children.end());
    if (!isFrameLike(*window) || !tree->visible(*window)) continue;
    bool hasMenu = false;
    for (HWND child : window->children) hasMenu = hasMenu || tree->find(child)->id == FID_MENU;
    const FrameParts parts = frameParts(window->style, window->frameFlags, hasMenu);
    if (!parts.titleBar) continue;
    const POINTL at = tree->screenOrigin(*window);
    const LONG b = parts.border, t = parts.titleBar;
    // The same rectangle as layoutOf's title bar, moved to screen coordinates; the two must change
    // together, or focus changes repaint the wrong area.
    bars.push_back({at.x + b, at.y + window->cy - b - t, at.x + window->cx - b, at.y + window->cy - b});
  }
  return bars;
}

void setFrameMovable(HWND frame, bool movable) { controlData<FrameData>(frame)->immovable = !movable; }

bool frameMovable(HWND frame) {
  auto data = std::static_pointer_cast<FrameData>(controlDataOf(frame));
  // A frame without control data counts as movable.
  return !data || !data->immovable;
}

namespace {

// Whether the frame offers a system command: what its flags and state allow.
bool offers(const Window& frame, USHORT command) {
  switch (command) {
    case SC_RESTORE:
      return frame.style & (WS_MINIMIZED | WS_MAXIMIZED);
    case SC_MOVE:
      return frame.frameFlags & FCF_TITLEBAR;
    case SC_SIZE:
      return (frame.style & FS_SIZEBORDER) || (frame.frameFlags & FCF_SIZEBORDER);
    case SC_MINIMIZE:
      return frame.frameFlags & FCF_MINBUTTON;
    case SC_MAXIMIZE:
      return frame.frameFlags & FCF_MAXBUTTON;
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
  if (virtualKey && alt && vk == VK_F8) command = SC_SIZE;
  if (virtualKey && alt && vk == VK_F9) command = SC_MINIMIZE;
  if (virtualKey && alt && vk == VK_F10) command = SC_MAXIMIZE;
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
    case WM_COMMAND:
      // The menu's commands (and a pop-up's the frame owns) are the client's to carry out.
      if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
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
      placeClient(hwnd, layoutOf(hwnd));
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
      if (frameSystemKey(hwnd, mp1, mp2) || menuBarKey(hwnd, mp1, mp2)) return MRFROMSHORT(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT titleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Default handling is enough, because the frame paints its title bar and handles the drag
  // itself.
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace os2::pm
