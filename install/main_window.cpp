// The main window: logo, task-list entry, menu, minimise and restore, and the
// dispatch of the installation flow's private messages.
#include <cstring>

#include "install/main.h"
#include "install/misc.h"
#include "install/resource.h"

namespace {

// Runs the main window and drives the installation from its message queue. Initialisation sizes
// the window from the logo, sets the work area in which the other dialogs are centred, and posts
// WMU_STARTUP. From there each step posts the next: WMU_SOURCEOK, then WMU_INSTALL, or WMU_ABORT
// when the user cancels. WM_QUIT ends the dialog loop.
constexpr LONG kMaxWindowWidth = 630;
constexpr char kMinimisedTitle[] = "Vandrel Install\t\t\t\t\t\t";

// The title is what a second copy of the installer looks for in the task list. Window and process
// are filled in by onInitDlg before the entry is added.
SWCNTRL SwitchControl = {NULLHANDLE,  NULLHANDLE,   NULLHANDLE,   0,           0,
                         SWL_VISIBLE, SWL_JUMPABLE, SWITCH_TITLE, PROG_DEFAULT};
HSWITCH SwitchEntry;

// Two and a half times a value, truncated toward zero.
LONG timesTwoAndAHalf(LONG value) { return value * 5 / 2; }

VOID sizeFromLogo(HWND hwnd) {
  HBITMAP logo = (HBITMAP)LONGFROMMR(WinSendDlgItemMsg(hwnd, IDB_LOGO, SM_QUERYHANDLE, MPVOID, MPVOID));
  BITMAPINFOHEADER info = {};
  info.cbFix = sizeof info;
  GpiQueryBitmapParameters(logo, &info);

  RECTL rect = {0, 0, info.cx, info.cy};
  // A logo 200 wide gives 500; one 300 wide would give 750 and is held to 630.
  LONG width = timesTwoAndAHalf(info.cx);
  if (width > kMaxWindowWidth) width = kMaxWindowWidth;
  WinCalcFrameRect(hwnd, &rect, FALSE);
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, width, rect.yTop, SWP_SIZE);
  // The work area's right edge comes from the unclamped frame edge.
  rclWorkArea = {rect.xRight, 0, timesTwoAndAHalf(rect.xRight), rect.yTop};
}

VOID onInitDlg(HWND hwnd) {
  // The wait pointer stays until flowSourceOk has read the script and sets the arrow again.
  WinSetPointer(HWND_DESKTOP, Wait);
  MainWndFrame = hwnd;
  Menu = WinLoadMenu(hwnd, NULLHANDLE, ID_MAINMENU);
  SetDialogIcon(hwnd, NULLHANDLE, ID_APPICON);

  PID pid = 0;
  TID tid = 0;
  WinQueryWindowProcess(hwnd, &pid, &tid);
  SwitchControl.hwnd = hwnd;
  SwitchControl.idProcess = pid;
  SwitchEntry = WinAddSwitchEntry(&SwitchControl);

  sizeFromLogo(hwnd);
  CenterWinInParent(hwnd);
  WinSetWindowText(hwnd, PRODUCT_TITLE);
  // Must come after sizeFromLogo: the handler opens the source dialog, which is centred in
  // rclWorkArea.
  WinPostMsg(hwnd, WMU_STARTUP, MPVOID, MPVOID);
}

VOID onMinMaxFrame(HWND hwnd, PSWP swp) {
  HWND logo = WinWindowFromID(hwnd, IDB_LOGO);
  if (swp != nullptr && (swp->fl & SWP_MINIMIZE)) {
    WinShowWindow(logo, FALSE);
    WinSetWindowText(hwnd, kMinimisedTitle);
  } else {
    WinShowWindow(logo, TRUE);
    WinSetWindowText(hwnd, "");
    // The title is cleared now and set by a posted message, so the product title is written after
    // this frame change has been handled. A null position counts as a restore.
    WinPostMsg(hwnd, WMU_RESTORETITLE, MPVOID, MPVOID);
  }
}

VOID onDestroy(HWND hwnd) {
  LstClose(FileList);
  // Cleared so that the global does not keep the closed list.
  FileList = nullptr;
  WinRemoveSwitchEntry(SwitchEntry);
  WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
}

}  // namespace

MRESULT MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      onInitDlg(hwnd);
      return 0;
    case WM_MINMAXFRAME:
      onMinMaxFrame(hwnd, (PSWP)PVOIDFROMMP(mp1));
      return 0;
    case WMU_RESTORETITLE:
      WinSetWindowText(hwnd, PRODUCT_TITLE);
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDM_ABOUT) WinDlgBox(hwnd, hwnd, AboutDlgProc, NULLHANDLE, IDD_ABOUT, nullptr);
      // Other commands end here as well, since the default procedure would dismiss the main
      // dialog.
      return 0;
    case WM_SYSCOMMAND:
      // Moving, minimising and the other system commands still reach the default procedure.
      if (SHORT1FROMMP(mp1) != SC_CLOSE) break;
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_DESTROY:
      onDestroy(hwnd);
      return 0;
    case WMU_STARTUP:
      flowStartup(hwnd);
      return 0;
    case WMU_SOURCEOK:
      flowSourceOk(hwnd);
      return 0;
    case WMU_INSTALL:
      flowInstall(hwnd);
      return 0;
    case WMU_ABORT:
      flowAbort(hwnd);
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
