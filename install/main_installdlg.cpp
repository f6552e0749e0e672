// The installation directory dialog: a drive letter, enough free space, and the directory made.
#include <cctype>
#include <cstring>

#include "install/main.h"
#include "install/misc.h"
#include "install/resource.h"
#include "pmlib/source/path.h"

namespace {

// Asks for the installation directory and lets the flow go on only with a usable one. The dialog
// edits the caller's buffer in place through EditedPath, set at WM_INITDLG. OK checks the drive
// letter, then the free space, then the directory, and each failure leaves the dialog open.
// Success posts WMU_INSTALL and Cancel posts WMU_ABORT to the main window, and both destroy the
// dialog.
constexpr char kNotEnoughSpace[] =
    "There is not enough space on drive %c.\n%u bytes are needed. %u bytes are available.\n"
    "Please re-enter the desired path or free up some space on drive %c and continue.";
constexpr char kNeedsDrive[] =
    "The installation path must begin with a drive letter and a colon, for example C:\\VNDRL.";
constexpr char kDriveUnavailable[] = "Error %u reading drive %c:\nPlease re-enter the desired path.";
constexpr char kCreateIt[] = "The specified path does not exist, would you like to create it?";

// The buffer being edited: InstallPath, handed over as creation data.
PSZ EditedPath;

VOID refocusEntry(HWND hwnd) { WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_INSTALLPATH)); }

// TRUE when the drive holds more than the required bytes; otherwise says why not.
BOOL enoughSpace(PCSZ path) {
  // Drives count from 1 for A: 'c' and 'C' both give 67 - 64 = 3. The caller must have checked
  // that the path starts with a letter.
  ULONG drive = (ULONG)(toupper((unsigned char)path[0]) - 64);
  FSALLOCATE alloc = {};
  APIRET rc = DosQueryFSInfo(drive, FSIL_ALLOC, &alloc, sizeof alloc);
  if (rc != NO_ERROR) {
    InsMsg(MainWndFrame, kDriveUnavailable, rc, path[0]);
    return FALSE;
  }
  // The product is formed in 64 bits: 512-byte sectors, 64 to a unit and 200000 free units make
  // 6553600000 bytes, more than a ULONG holds.
  unsigned long long freeBytes =
      (unsigned long long)alloc.cbSector * alloc.cSectorUnit * (unsigned long long)alloc.cUnitAvail;
  DebugMsg("Need %u bytes.\t%llu bytes are free.\n", RequiredDiskSpace, freeBytes);
  if (freeBytes > RequiredDiskSpace) return TRUE;
  // The cast loses nothing, since free space that fails the test above is no larger than
  // RequiredDiskSpace, itself a ULONG.
  InsMsg(MainWndFrame, kNotEnoughSpace, path[0], RequiredDiskSpace, (ULONG)freeBytes, path[0]);
  return FALSE;
}

// TRUE when the directory exists or was made; FALSE keeps the dialog open.
BOOL directoryReady(HWND hwnd, PCSZ path) {
  if (DirExists(path)) return TRUE;
  ULONG reply = WinMessageBox(HWND_DESKTOP, hwnd, kCreateIt, "Warning", 0, MB_YESNO | MB_ICONEXCLAMATION);
  if (reply == MBID_NO) return FALSE;
  ULONG rc = CreatePath(path);
  if (rc == NO_ERROR) return TRUE;
  DebugMsg("Error %u creating new path %s\n", rc, path);
  InsMsg(MainWndFrame, "Error %u creating directory '%s'", rc, path);
  return FALSE;
}

VOID onInstallOk(HWND hwnd) {
  PSZ path = EditedPath;
  // The text goes straight into InstallPath, so a refused entry stays there until the next OK
  // overwrites it.
  path[0] = '\0';
  WinQueryDlgItemText(hwnd, IDC_INSTALLPATH, PATH_SIZE, path);
  removeTrailingBackslash(path);
  if (!isalpha((unsigned char)path[0]) || path[1] != ':') {
    InsMsg(MainWndFrame, kNeedsDrive);
    refocusEntry(hwnd);
    return;
  }
  if (!enoughSpace(path)) {
    refocusEntry(hwnd);
    return;
  }
  if (!directoryReady(hwnd, path)) return;
  // Posted rather than sent, so this dialog is gone before the installation starts. The message
  // carries no path: flowInstall takes it from InstallPath.
  WinPostMsg(MainWndFrame, WMU_INSTALL, MPVOID, MPVOID);
  WinDestroyWindow(hwnd);
}

}  // namespace

MRESULT GetPathInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      EditedPath = (PSZ)PVOIDFROMMP(mp2);
      WinSendDlgItemMsg(hwnd, IDC_INSTALLPATH, EM_SETTEXTLIMIT, MPFROMSHORT(PATH_SIZE), MPVOID);
      WinSetDlgItemText(hwnd, IDC_INSTALLPATH, EditedPath);
      CenterWinInRect(hwnd, rclWorkArea);
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        onInstallOk(hwnd);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinPostMsg(MainWndFrame, WMU_ABORT, MPVOID, MPVOID);
        WinDestroyWindow(hwnd);
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
