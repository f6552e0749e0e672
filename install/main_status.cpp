// The status dialog: percentage, progress slider and status line, and the abort path.
#include <cstdio>

#include "install/main.h"
#include "install/main_progress.h"
#include "install/misc.h"
#include "install/resource.h"

namespace {

// Shows the worker's progress and lets the user stop it, while flowInstall waits in WinDlgBox.
// Each WMU_PROGRESS brings a percentage in mp1 and the address of a status text in mp2, which this
// side must release. An abort kills the worker and waits for its end before the dialog goes away.
constexpr char kAbortQuestion[] = "Are you sure you want to abort?";
constexpr char kAbortTitle[] = "Download in Progress";
constexpr ULONG kAbortBoxId = 64;

// TRUE while the percentage and the slider are hidden.
BOOL ProgressHidden;

VOID showProgress(HWND hwnd, BOOL show) {
  WinShowWindow(WinWindowFromID(hwnd, IDT_PERCENT), show);
  WinShowWindow(WinWindowFromID(hwnd, IDC_PROGRESS), show);
  ProgressHidden = !show;
}

VOID onProgress(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  SHORT percent = (SHORT)SHORT1FROMMP(mp1);
  // A negative percentage means there is none to show: both controls are hidden until a message
  // with a real one arrives.
  if (percent < 0) {
    showProgress(hwnd, FALSE);
  } else {
    CHAR text[16];
    snprintf(text, sizeof text, "%u%%", (unsigned)percent);
    WinSetDlgItemText(hwnd, IDT_PERCENT, text);
    // The slider runs in half percents, so 45% puts the arm at 90.
    WinSendDlgItemMsg(hwnd, IDC_PROGRESS, SLM_SETSLIDERINFO,
                      MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                      MPFROMSHORT((USHORT)(2 * LONGFROMMP(mp1))));
    if (ProgressHidden) showProgress(hwnd, TRUE);
  }
  PCSZ status = (PCSZ)PVOIDFROMMP(mp2);
  // A null text leaves the status line as it is. The text is released only after the control has
  // been given it.
  if (status != nullptr) {
    WinSetDlgItemText(hwnd, IDT_STATUS, status);
    releaseProgressText(status);
  }
}

MRESULT onDrawItem(MPARAM mp1, MPARAM mp2) {
  POWNERITEM item = (POWNERITEM)PVOIDFROMMP(mp2);
  if (SHORT1FROMMP(mp1) != IDC_PROGRESS || item == nullptr || item->idItem != SDA_RIBBONSTRIP) {
    // FALSE leaves the drawing of this part to the slider itself; only the ribbon strip is painted
    // here.
    return MRFROMLONG(FALSE);
  }
  WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
  return MRFROMLONG(TRUE);
}

VOID onAbort(HWND hwnd) {
  if (WinMessageBox(HWND_DESKTOP, hwnd, kAbortQuestion, kAbortTitle, kAbortBoxId, MB_YESNO) == MBID_NO)
    return;
  WinSetPointer(HWND_DESKTOP, Wait);
  WinSetDlgItemText(hwnd, IDT_STATUS, "Aborting Download At User Request");
  DosKillThread(Install);
  // DosWaitThread writes the ID of the ended thread into its argument, so it gets a copy and
  // Install stays untouched.
  TID worker = Install;
  DosWaitThread(&worker, DCWW_WAIT);
  WinSetPointer(HWND_DESKTOP, Arrow);
  WinDismissDlg(hwnd, FALSE);
}

}  // namespace

MRESULT StatusDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      StatusDlg = hwnd;
      showProgress(hwnd, FALSE);
      CenterWinInRect(hwnd, rclWorkArea);
      // Posted to itself, so the semaphore that lets the worker go is signalled only after
      // StatusDlg is set and this initialisation has returned.
      WinPostMsg(hwnd, WMU_STARTUP, MPVOID, MPVOID);
      return MRFROMLONG(FALSE);
    case WMU_STARTUP:
      DosPostEventSem(StatusSem);
      return 0;
    case WMU_PROGRESS:
      onProgress(hwnd, mp1, mp2);
      return 0;
    case WM_DRAWITEM:
      return onDrawItem(mp1, mp2);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDC_ABORT) onAbort(hwnd);
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
