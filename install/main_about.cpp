// The About box: version, logo placement, and closing on the first key or mouse press.
#include <cstring>

#include "install/main.h"
#include "install/misc.h"
#include "install/resource.h"

namespace {

// Fills and runs the modal About box. WM_INITDLG completes the texts, places the logo and takes
// the mouse capture; after that the first key or button message gives the capture back and
// dismisses the dialog. The version number is appended to the text the dialog template already
// holds, so the wording before it belongs to the resource.
constexpr char kAboutTitle[] = "About Vandrel for OS/2 Installation";
constexpr char kProductLine[] = "Vandrel for OS/2";
constexpr char kCopyright[] = "Copyright (C) 1996 The Vandrel Team. All rights reserved.";
constexpr LONG kVersionSize = 64;

VOID appendVersion(HWND hwnd) {
  CHAR text[kVersionSize] = "";
  WinQueryDlgItemText(hwnd, IDT_VERSION, kVersionSize, text);
  strncat(text, INSTALLER_VERSION, sizeof text - strlen(text) - 1);
  WinSetDlgItemText(hwnd, IDT_VERSION, text);
}

// The logo sits a fifth of its width from the left and a tenth of its height below the top.
VOID placeLogo(HWND hwnd) {
  HBITMAP logo = (HBITMAP)LONGFROMMR(WinSendDlgItemMsg(hwnd, IDB_ABOUTLOGO, SM_QUERYHANDLE, MPVOID, MPVOID));
  BITMAPINFOHEADER info = {};
  info.cbFix = sizeof info;
  GpiQueryBitmapParameters(logo, &info);
  LONG bw = info.cx;
  LONG bh = info.cy;

  SWP swp = {};
  WinQueryWindowPos(hwnd, &swp);
  RECTL rect = {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  // TRUE turns the frame rectangle into the client rectangle, so borders and title bar do not
  // count. The origin is at the bottom left: a 100 by 50 logo in a client area 300 high goes to x
  // = 20, y = 300 - 5 - 50 = 245.
  WinCalcFrameRect(hwnd, &rect, TRUE);
  LONG clientHeight = rect.yTop - rect.yBottom;
  WinSetWindowPos(WinWindowFromID(hwnd, IDB_ABOUTLOGO), NULLHANDLE, bw / 5, clientHeight - bh / 10 - bh, 0, 0,
                  SWP_MOVE);
}

VOID onInitDlg(HWND hwnd) {
  appendVersion(hwnd);
  placeLogo(hwnd);
  CenterWinInRect(hwnd, rclWorkArea);
  WinSetWindowText(hwnd, kAboutTitle);
  WinSetDlgItemText(hwnd, IDT_TEXT, kProductLine);
  WinSetDlgItemText(hwnd, IDT_COPYRIGHT, kCopyright);
  // With the capture held, a press outside the box arrives here too and closes it.
  WinSetCapture(HWND_DESKTOP, hwnd);
}

}  // namespace

MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      onInitDlg(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_CHAR:
      WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      WinDismissDlg(hwnd, 0);
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
