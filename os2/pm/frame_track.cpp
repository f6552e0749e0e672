// Moving or sizing a frame from the keyboard (Alt+F7 and Alt+F8, or Move and
// Size in its system menu), as WinTrackRect does: an outline shows where the
// frame goes, the arrow keys move it (or its right and bottom edges), Enter
// puts the frame there, Esc leaves it where it was. The keys go to the
// tracking, whatever window has the focus; the frame's thread handles all its
// other messages as usual meanwhile.
#include <algorithm>

#include "os2/dos/trace.h"
#include "os2/gpi/screen.h"
#include "os2/pm/display.h"
#include "os2/pm/frame.h"
#include "os2/pm/pointer.h"
#include "os2/pm/queue.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

constexpr LONG kStep = 8;       // pixels per arrow key
constexpr LONG kOutline = 2;    // the outline's width
constexpr LONG kSmallest = 40;  // a frame sized smaller than this across or up would lose its title

bool isInput(ULONG msg) { return msg == WM_CHAR || (msg >= WM_MOUSEMOVE && msg <= WM_BUTTON3DBLCLK); }

// Inverts the pixels of the outline of `r` (screen coordinates) and shows
// them: drawn twice at the same place, the outline is gone again.
void invertOutline(const RECTL& r) {
  os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  const RECTL bounds = screen.bounds();
  auto invert = [&](LONG x, LONG y) {
    if (x < 0 || y < 0 || x >= bounds.xRight || y >= bounds.yTop) return;
    screen.fill({x, y, x + 1, y + 1}, screen.pixel(x, y) ^ 0xFFFFFF, bounds);
  };
  for (LONG x = r.xLeft; x < r.xRight; ++x) {
    for (LONG d = 0; d < kOutline; ++d) {
      invert(x, r.yBottom + d);
      invert(x, r.yTop - 1 - d);
    }
  }
  for (LONG y = r.yBottom + kOutline; y < r.yTop - kOutline; ++y) {
    for (LONG d = 0; d < kOutline; ++d) {
      invert(r.xLeft + d, y);
      invert(r.xRight - 1 - d, y);
    }
  }
  RECTL shown{std::max<LONG>(r.xLeft, 0), std::max<LONG>(r.yBottom, 0), std::min(r.xRight, bounds.xRight),
              std::min(r.yTop, bounds.yTop)};
  if (shown.xLeft >= shown.xRight || shown.yBottom >= shown.yTop) return;
  os2::trace::note(os2::trace::driver, "present", shown.xLeft, shown.yBottom, shown.xRight, shown.yTop);
  display().present(screen, shown);
}

}  // namespace

void trackFrameWithKeys(HWND frame, bool size) {
  SWP start;
  if (!WinQueryWindowPos(frame, &start)) return;
  const POINTL origin = screenOriginOf(frame);
  HPOINTER pointer = WinQueryPointer(HWND_DESKTOP);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, size ? SPTR_SIZE : SPTR_MOVE, FALSE));
  // The outline in screen coordinates; the frame's position is in its parent's.
  RECTL outline{origin.x, origin.y, origin.x + start.cx, origin.y + start.cy};
  invertOutline(outline);
  QMSG qmsg;
  bool tracking = true, keep = false;
  while (tracking && WinIsWindow(NULLHANDLE, frame)) {
    if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);  // for the loop that runs us
      break;
    }
    if (!isInput(qmsg.msg)) {
      WinDispatchMsg(NULLHANDLE, &qmsg);
      continue;
    }
    USHORT flags = SHORT1FROMMP(qmsg.mp1);
    if (qmsg.msg == WM_BUTTON1DOWN) {  // a click ends it where the outline is
      tracking = false;
      keep = true;
    }
    if (qmsg.msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) continue;
    LONG dx = 0, dy = 0;
    switch (SHORT2FROMMP(qmsg.mp2)) {
      case VK_LEFT:
        dx = -kStep;
        break;
      case VK_RIGHT:
        dx = kStep;
        break;
      case VK_UP:
        dy = kStep;
        break;
      case VK_DOWN:
        dy = -kStep;
        break;
      case VK_NEWLINE:
      case VK_ENTER:
        tracking = false;
        keep = true;
        continue;
      case VK_ESC:
        tracking = false;
        continue;
      default:
        continue;
    }
    RECTL next = outline;
    if (size) {
      // The top left corner stays; the right and bottom edges follow the keys.
      next.xRight = std::max(next.xLeft + kSmallest, next.xRight + dx);
      next.yBottom = std::min(next.yTop - kSmallest, next.yBottom + dy);
    } else {
      next = {next.xLeft + dx, next.yBottom + dy, next.xRight + dx, next.yTop + dy};
    }
    invertOutline(outline);
    outline = next;
    invertOutline(outline);
  }
  invertOutline(outline);
  if (keep && WinIsWindow(NULLHANDLE, frame)) {
    const LONG x = start.x + outline.xLeft - origin.x, y = start.y + outline.yBottom - origin.y;
    const LONG cx = outline.xRight - outline.xLeft, cy = outline.yTop - outline.yBottom;
    if (cx != start.cx || cy != start.cy) {
      WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
    } else if (x != start.x || y != start.y) {
      WinSetWindowPos(frame, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
    }
  }
  WinSetPointer(HWND_DESKTOP, pointer);
}

}  // namespace os2::pm
