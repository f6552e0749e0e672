#include "os2/wp/shell_frame.h"

#include <algorithm>

#include "os2/gpi/screen.h"
#include "os2/pm/display.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/windows.h"

namespace os2::wp {
namespace {

constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
constexpr LONG kCascade = 24;

// The next window's lower-left corner: from near the top left, down and right.
POINTL nextPlace(LONG cx, LONG cy) {
  static int opened = 0;  // on the shell's thread only
  const RECTL screen = os2::gpi::desktopScreen().bounds();
  // The step runs through 0, 24, ... 168 and starts over with the ninth window. Coordinates grow
  // upward, so it is added to x and taken from y: the third window has x = 160 + 48 = 208, unless
  // the screen's right edge limits it.
  LONG step = kCascade * (opened++ % 8);
  LONG x = std::min(screen.xRight - cx, 160 + step);
  LONG y = std::max<LONG>(0, screen.yTop - 80 - cy - step);
  return {std::max<LONG>(0, x), y};
}

}  // namespace

HWND openShellFrame(const std::string& title, PCSZ clientClass, LONG cx, LONG cy, HPOINTER icon,
                    HWND* client) {
  POINTL at = nextPlace(cx, cy);
  os2::pm::CreateParams params;
  params.pszClass = WC_FRAME;
  params.text = title;
  params.x = at.x;
  params.y = at.y;
  params.cx = cx;
  params.cy = cy;
  params.frameFlags = kFrameFlags;
  HWND frame = os2::pm::createWindow(params);
  if (!frame) return NULLHANDLE;
  WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), nullptr);
  os2::pm::FrameParts parts = os2::pm::frameParts(0, kFrameFlags, false);
  *client =
      WinCreateWindow(frame, clientClass, "", WS_VISIBLE, parts.border, parts.border, cx - 2 * parts.border,
                      cy - 2 * parts.border - parts.titleBar, frame, HWND_TOP, FID_CLIENT, nullptr, nullptr);
  if (!*client) {
    WinDestroyWindow(frame);
    return NULLHANDLE;
  }
  WinShowWindow(frame, TRUE);
  WinSetFocus(HWND_DESKTOP, *client);
  return frame;
}

void announceContents(HWND client, const std::string& text) {
  // Unchanged text returns early, so repeated calls report a text once.
  if (os2::pm::windowText(client) == text) return;
  os2::pm::setText(client, text, false);
  HWND frame = WinQueryWindow(client, QW_PARENT);
  os2::pm::report(os2::drivers::Event::Kind::textChanged, os2::pm::windowText(frame), text, FID_CLIENT);
}

void bringForward(HWND frame, HWND client) {
  // Without SWP_MOVE and SWP_SIZE the four zeros are ignored, and the frame keeps its place and
  // size.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  WinSetFocus(HWND_DESKTOP, client);
}

}  // namespace os2::wp
