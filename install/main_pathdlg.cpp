// The source directory dialog and its modal disk variant, and the please-wait dialog.
#include <cstring>

#include "install/main.h"
#include "install/misc.h"
#include "install/resource.h"

namespace {

// Finds the directory to install from and keeps it in SourcePath. The first dialog closes itself
// at once when that directory already holds the script; otherwise it asks, and reports the outcome
// to the main window as WMU_SOURCEOK or WMU_ABORT. The disk variant is modal and returns 1 or 0 to
// its caller as well. The path helpers here also serve the script reader and the installation
// directory dialog.
constexpr char kScriptName[] = "setup.ini";
constexpr char kBadPath[] = "Bad Path";
constexpr char kNoSuchPath[] = "The specified path does not exist, please enter another.";
constexpr char kNoScript[] = "The specified path does not contain installation files, please enter another.";

// Asks about a bad path; TRUE when the user wants to enter another one.
BOOL userRetries(HWND hwnd, PCSZ text) {
  return WinMessageBox(HWND_DESKTOP, hwnd, text, kBadPath, 0, MB_YESNO | MB_ICONEXCLAMATION) == MBID_YES;
}

VOID readSourceField(HWND hwnd, PSZ text) {
  text[0] = '\0';
  WinQueryDlgItemText(hwnd, IDC_SOURCEPATH, PATH_SIZE, text);
  removeTrailingBackslash(text);
}

VOID prepareSourceField(HWND hwnd) {
  WinSendDlgItemMsg(hwnd, IDC_SOURCEPATH, EM_SETTEXTLIMIT, MPFROMSHORT(PATH_SIZE), MPVOID);
  WinSetDlgItemText(hwnd, IDC_SOURCEPATH, SourcePath);
}

BOOL scriptIn(PCSZ directory) {
  // Exact fit for the longest directory: PATH_SIZE - 1 characters, a backslash, the nine of
  // setup.ini and the terminator.
  CHAR script[PATH_SIZE + sizeof kScriptName];
  strcpy(script, directory);
  joinPath(script, kScriptName, sizeof script);
  return DirExists(script);
}

VOID onSourceOk(HWND hwnd) {
  CHAR text[PATH_SIZE];
  readSourceField(hwnd, text);
  // Yes keeps the dialog open for another entry, No goes on with the path as typed. A missing
  // directory can therefore raise both questions, and two answers of No accept it.
  if (!DirExists(text) && userRetries(hwnd, kNoSuchPath)) return;
  if (!scriptIn(text) && userRetries(hwnd, kNoScript)) return;
  // SourcePath changes only here, once the entry is accepted; until then the text stays in a local
  // buffer.
  readSourceField(hwnd, SourcePath);
  WinPostMsg(MainWndFrame, WMU_SOURCEOK, MPVOID, MPVOID);
  WinDestroyWindow(hwnd);
}

}  // namespace

VOID removeTrailingBackslash(PSZ text) {
  size_t length = strlen(text);
  if (length > 0 && text[length - 1] == '\\') text[length - 1] = '\0';
}

VOID joinPath(PSZ text, PCSZ name, size_t size) {
  size_t length = strlen(text);
  // An empty text gets the separator too. The text must be shorter than size on entry; a name that
  // does not fit is cut without notice.
  if ((length == 0 || text[length - 1] != '\\') && length + 1 < size) strcat(text, "\\");
  strncat(text, name, size - strlen(text) - 1);
}

MRESULT GetSourcePathDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (scriptIn(SourcePath)) {
        WinPostMsg(MainWndFrame, WMU_SOURCEOK, MPVOID, MPVOID);
        WinDestroyWindow(hwnd);
        return 0;
      }
      prepareSourceField(hwnd);
      CenterWinInRect(hwnd, rclWorkArea);
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        onSourceOk(hwnd);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinPostMsg(MainWndFrame, WMU_ABORT, MPVOID, MPVOID);
        WinDestroyWindow(hwnd);
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT GetDiskDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      prepareSourceField(hwnd);
      CenterWinInWin(hwnd, MainWndFrame);
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        CHAR text[PATH_SIZE];
        readSourceField(hwnd, text);
        // Only the directory has to exist here; the script is not looked for.
        if (!DirExists(text) && userRetries(hwnd, kNoSuchPath)) return 0;
        strcpy(SourcePath, text);
        WinDismissDlg(hwnd, 1);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinPostMsg(MainWndFrame, WMU_ABORT, MPVOID, MPVOID);
        WinDismissDlg(hwnd, 0);
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT PlsWaitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      PlsWait = hwnd;
      CenterWinInRect(hwnd, rclWorkArea);
      return 0;
    case WM_COMMAND:
      // Swallowed because WinDefDlgProc would dismiss the dialog on a command such as Escape.
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
