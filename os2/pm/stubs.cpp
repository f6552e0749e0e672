// Link stubs: every window-manager call fails until its real version lands.
#include "os2/res.h"
#include "os2/win.h"

HAB WinInitialize(ULONG /*flOptions*/) { return NULLHANDLE; }
BOOL WinTerminate(HAB /*hab*/) { return FALSE; }
HMQ WinCreateMsgQueue(HAB /*hab*/, LONG /*cmsg*/) { return NULLHANDLE; }
BOOL WinDestroyMsgQueue(HMQ /*hmq*/) { return FALSE; }
ERRORID WinGetLastError(HAB /*hab*/) { return 0; }
BOOL WinGetMsg(HAB /*hab*/, PQMSG /*pqmsg*/, HWND /*hwndFilter*/, ULONG /*msgFilterFirst*/,
               ULONG /*msgFilterLast*/) {
  return FALSE;
}
MRESULT WinDispatchMsg(HAB /*hab*/, PQMSG /*pqmsg*/) { return nullptr; }
BOOL WinPostMsg(HWND /*hwnd*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) { return FALSE; }
MRESULT WinSendMsg(HWND /*hwnd*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) { return nullptr; }
MRESULT WinDefWindowProc(HWND /*hwnd*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) { return nullptr; }
BOOL WinRegisterClass(HAB /*hab*/, PCSZ /*pszClassName*/, PFNWP /*pfnWndProc*/, ULONG /*flStyle*/,
                      ULONG /*cbWindowData*/) {
  return FALSE;
}
HWND WinCreateWindow(HWND /*hwndParent*/, PCSZ /*pszClass*/, PCSZ /*pszName*/, ULONG /*flStyle*/, LONG /*x*/,
                     LONG /*y*/, LONG /*cx*/, LONG /*cy*/, HWND /*hwndOwner*/, HWND /*hwndInsertBehind*/,
                     ULONG /*id*/, PVOID /*pCtlData*/, PVOID /*pPresParams*/) {
  return NULLHANDLE;
}
BOOL WinDestroyWindow(HWND /*hwnd*/) { return FALSE; }
BOOL WinIsWindow(HAB /*hab*/, HWND /*hwnd*/) { return FALSE; }
HWND WinWindowFromID(HWND /*hwndParent*/, ULONG /*id*/) { return NULLHANDLE; }
HWND WinQueryWindow(HWND /*hwnd*/, LONG /*cmd*/) { return NULLHANDLE; }
BOOL WinQueryWindowProcess(HWND /*hwnd*/, PPID /*ppid*/, PTID /*ptid*/) { return FALSE; }
USHORT WinQueryWindowUShort(HWND /*hwnd*/, LONG /*index*/) { return 0; }
BOOL WinSetWindowUShort(HWND /*hwnd*/, LONG /*index*/, USHORT /*us*/) { return FALSE; }
ULONG WinQueryWindowULong(HWND /*hwnd*/, LONG /*index*/) { return 0; }
BOOL WinSetWindowULong(HWND /*hwnd*/, LONG /*index*/, ULONG /*ul*/) { return FALSE; }
PVOID WinQueryWindowPtr(HWND /*hwnd*/, LONG /*index*/) { return nullptr; }
BOOL WinSetWindowPtr(HWND /*hwnd*/, LONG /*index*/, PVOID /*p*/) { return FALSE; }
BOOL WinSetWindowText(HWND /*hwnd*/, PCSZ /*pszText*/) { return FALSE; }
LONG WinQueryWindowText(HWND /*hwnd*/, LONG /*cchBufferMax*/, PCH /*pchBuffer*/) { return 0; }
LONG WinQueryWindowTextLength(HWND /*hwnd*/) { return 0; }
BOOL WinShowWindow(HWND /*hwnd*/, BOOL /*fShow*/) { return FALSE; }
BOOL WinIsWindowVisible(HWND /*hwnd*/) { return FALSE; }
BOOL WinEnableWindow(HWND /*hwnd*/, BOOL /*fEnable*/) { return FALSE; }
BOOL WinIsWindowEnabled(HWND /*hwnd*/) { return FALSE; }
BOOL WinSetWindowPos(HWND /*hwnd*/, HWND /*hwndInsertBehind*/, LONG /*x*/, LONG /*y*/, LONG /*cx*/,
                     LONG /*cy*/, ULONG /*fl*/) {
  return FALSE;
}
BOOL WinQueryWindowPos(HWND /*hwnd*/, PSWP /*pswp*/) { return FALSE; }
BOOL WinQueryWindowRect(HWND /*hwnd*/, PRECTL /*prclDest*/) { return FALSE; }
BOOL WinCalcFrameRect(HWND /*hwndFrame*/, PRECTL /*prcl*/, BOOL /*fClient*/) { return FALSE; }
BOOL WinInvalidateRect(HWND /*hwnd*/, PRECTL /*prcl*/, BOOL /*fIncludeChildren*/) { return FALSE; }
ULONG WinDlgBox(HWND /*hwndParent*/, HWND /*hwndOwner*/, PFNWP /*pfnDlgProc*/, HMODULE /*hmod*/,
                ULONG /*idDlg*/, PVOID /*pCreateParams*/) {
  return DID_ERROR;
}
HWND WinLoadDlg(HWND /*hwndParent*/, HWND /*hwndOwner*/, PFNWP /*pfnDlgProc*/, HMODULE /*hmod*/,
                ULONG /*idDlg*/, PVOID /*pCreateParams*/) {
  return NULLHANDLE;
}
ULONG WinProcessDlg(HWND /*hwndDlg*/) { return DID_ERROR; }
BOOL WinDismissDlg(HWND /*hwndDlg*/, ULONG /*usResult*/) { return FALSE; }
MRESULT WinDefDlgProc(HWND /*hwndDlg*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) { return nullptr; }
MRESULT WinSendDlgItemMsg(HWND /*hwndDlg*/, ULONG /*idItem*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  return nullptr;
}
ULONG WinQueryDlgItemText(HWND /*hwndDlg*/, ULONG /*idItem*/, LONG /*lMaxText*/, PSZ /*pszText*/) {
  return 0;
}
BOOL WinSetDlgItemText(HWND /*hwndDlg*/, ULONG /*idItem*/, PCSZ /*pszText*/) { return FALSE; }
ULONG WinMessageBox(HWND /*hwndParent*/, HWND /*hwndOwner*/, PCSZ /*pszText*/, PCSZ /*pszCaption*/,
                    ULONG /*idWindow*/, ULONG /*flStyle*/) {
  return MBID_ERROR;
}
HWND WinQueryActiveWindow(HWND /*hwndDesktop*/) { return NULLHANDLE; }
BOOL WinSetActiveWindow(HWND /*hwndDesktop*/, HWND /*hwnd*/) { return FALSE; }
BOOL WinSetFocus(HWND /*hwndDesktop*/, HWND /*hwndSetFocus*/) { return FALSE; }
HWND WinQueryFocus(HWND /*hwndDesktop*/) { return NULLHANDLE; }
BOOL WinSetCapture(HWND /*hwndDesktop*/, HWND /*hwnd*/) { return FALSE; }
HWND WinQueryCapture(HWND /*hwndDesktop*/) { return NULLHANDLE; }
HPOINTER WinQuerySysPointer(HWND /*hwndDesktop*/, LONG /*iptr*/, BOOL /*fCopy*/) { return NULLHANDLE; }
BOOL WinSetPointer(HWND /*hwndDesktop*/, HPOINTER /*hptrNew*/) { return FALSE; }
HPOINTER WinQueryPointer(HWND /*hwndDesktop*/) { return NULLHANDLE; }
HPOINTER WinLoadPointer(HWND /*hwndDesktop*/, HMODULE /*hmod*/, ULONG /*idres*/) { return NULLHANDLE; }
BOOL WinDestroyPointer(HPOINTER /*hptr*/) { return FALSE; }
HWND WinLoadMenu(HWND /*hwndFrame*/, HMODULE /*hmod*/, ULONG /*idMenu*/) { return NULLHANDLE; }
BOOL WinAlarm(HWND /*hwndDesktop*/, ULONG /*rgfType*/) { return FALSE; }
HPS WinGetPS(HWND /*hwnd*/) { return NULLHANDLE; }
BOOL WinReleasePS(HPS /*hps*/) { return FALSE; }
BOOL WinFillRect(HPS /*hps*/, PRECTL /*prcl*/, LONG /*lColor*/) { return FALSE; }
BOOL WinRegisterResources(HMODULE, const RESOURCEDEF*, ULONG) { return FALSE; }
