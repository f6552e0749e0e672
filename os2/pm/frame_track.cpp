// Moving a frame from the keyboard (Alt+F7, or Move in its system menu):
// the arrow keys move it, Enter keeps the place, Esc goes back. The keys go
// to the move, whatever window has the focus; the frame's thread handles all
// its other messages as usual meanwhile.
#include "os2/pm/frame.h"
#include "os2/pm/pointer.h"
#include "os2/pm/queue.h"

namespace os2::pm {
namespace {

constexpr LONG kStep = 8;  // pixels per arrow key

bool isInput(ULONG msg) { return msg == WM_CHAR || (msg >= WM_MOUSEMOVE && msg <= WM_BUTTON3DBLCLK); }

}  // namespace

void moveFrameWithKeys(HWND frame) {
  SWP start;
  if (!WinQueryWindowPos(frame, &start)) return;
  HPOINTER pointer = WinQueryPointer(HWND_DESKTOP);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, FALSE));
  LONG x = start.x, y = start.y;
  QMSG qmsg;
  bool moving = true;
  while (moving && WinIsWindow(NULLHANDLE, frame)) {
    if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);  // for the loop that runs us
      break;
    }
    if (!isInput(qmsg.msg)) {
      WinDispatchMsg(NULLHANDLE, &qmsg);
      continue;
    }
    USHORT flags = SHORT1FROMMP(qmsg.mp1);
    if (qmsg.msg == WM_BUTTON1DOWN) moving = false;  // a click ends it where it is
    if (qmsg.msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) continue;
    switch (SHORT2FROMMP(qmsg.mp2)) {
      case VK_LEFT:
        x -= kStep;
        break;
      case VK_RIGHT:
        x += kStep;
        break;
      case VK_UP:
        y += kStep;
        break;
      case VK_DOWN:
        y -= kStep;
        break;
      case VK_NEWLINE:
      case VK_ENTER:
        moving = false;
        continue;
      case VK_ESC:
        x = start.x;
        y = start.y;
        moving = false;
        break;
      default:
        continue;
    }
    WinSetWindowPos(frame, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
  }
  WinSetPointer(HWND_DESKTOP, pointer);
}

}  // namespace os2::pm
