// The installation flow: the handlers of the private messages that lead from the
// source directory to the final message.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "install/main.h"
#include "install/main_progress.h"
#include "install/misc.h"
#include "install/profile.h"
#include "install/resource.h"

namespace {

constexpr char kScriptName[] = "setup.ini";
constexpr char kDefaultInstallPath[] = "C:\\VNDRL";
constexpr ULONG kWorkerStack = 8192;
constexpr char kFailedMessage[] = "Installation of Vandrel for OS/2 failed!";
constexpr SHORT kProfileNoMemory = 8;

// Room for the installation directory and the program name, so neither is cut.
CHAR ProgramPath[PATH_SIZE + sizeof "\\VANDREL.EXE"];

// The OS/2 code why a script that is there cannot be read (a directory, no
// permission, neither a file nor a directory), else NO_ERROR. A missing
// script is no error: the user chose a directory without one, which installs
// nothing.
APIRET scriptAccess(PCSZ path) {
  const std::unique_ptr<FILE, decltype(&std::fclose)> file(os2::fopen(path, "r"), &std::fclose);
  if (file != nullptr) return NO_ERROR;
  APIRET rc = os2::apiretFromErrno(errno);
  return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND ? NO_ERROR : rc;
}

VOID createDesktopObjects(VOID) {
  AddFolder("Vandrel");
  snprintf(ProgramPath, sizeof ProgramPath, "%s\\VANDREL.EXE", InstallPath);
  AddProgram("Vandrel", ProgramPath, InstallPath, nullptr);
  ULONG bootDrive = 0;
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive);
  snprintf(ProgramPath, sizeof ProgramPath, "%c:\\OS2\\E.EXE", (char)(64 + bootDrive));
  AddProgram("Readme", ProgramPath, InstallPath, "README");
}

}  // namespace

VOID flowStartup(HWND hwnd) {
  CHAR current[3 + PATH_SIZE + 1] = "";
  GetCurrentDir(0, current);
  size_t length = strnlen(current, sizeof SourcePath - 1);
  memcpy(SourcePath, current, length);
  SourcePath[length] = '\0';
  LstOpen(&FileList);
  WinLoadDlg(hwnd, hwnd, GetSourcePathDlgProc, NULLHANDLE, IDD_SOURCEPATH, nullptr);
}

VOID flowSourceOk(HWND hwnd) {
  RequiredDiskSpace = 0;
  strcpy(InstallPath, SourcePath);
  joinPath(InstallPath, kScriptName, sizeof InstallPath);
  // A script read only in part would install part of the product and report
  // success; one that cannot be opened reads as an empty one.
  APIRET access = scriptAccess(InstallPath);
  SHORT opened = access == NO_ERROR ? OpenProfile(InstallPath) : 0;
  if (access != NO_ERROR) {
    snprintf(ScriptError, sizeof ScriptError, "setup.ini cannot be read (error %u).", (unsigned)access);
  } else if (opened == kProfileNoMemory) {
    strcpy(ScriptError, "There is not enough memory to read setup.ini.");
  } else if (opened != 0) {
    strcpy(ScriptError, "setup.ini cannot be read completely.");
  } else {
    readScript();
  }
  CloseProfile(kScriptName);
  WinSetPointer(HWND_DESKTOP, Arrow);

  if (ScriptError[0] != '\0') {
    // Refused before anything is installed: nothing is cut or placed elsewhere.
    DebugMsg("%s\n", ScriptError);
    InsMsg(MainWndFrame, "%s", ScriptError);
    InsMsg(MainWndFrame, kFailedMessage);
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return;
  }
  strcpy(InstallPath, kDefaultInstallPath);
  WinLoadDlg(hwnd, hwnd, GetPathInfoDlgProc, NULLHANDLE, IDD_INSTALLPATH, InstallPath);
}

VOID flowInstall(HWND hwnd) {
  DebugMsg("Selected base path: %s\n", InstallPath);
  APIRET rc = DosCreateEventSem(nullptr, &StatusSem, 0, FALSE);
  if (rc != NO_ERROR) {
    InsMsg(MainWndFrame, "System Error: %u", rc);
    return;
  }
  StatusDlg = NULLHANDLE;
  rc = DosCreateThread(&Install, InstallFilesTo, InstallPath, CREATE_READY, kWorkerStack);
  if (rc != NO_ERROR) {
    DosCloseEventSem(StatusSem);
    InsMsg(MainWndFrame, "System Error: %u", rc);
    return;
  }
  ULONG ended = WinDlgBox(hwnd, hwnd, StatusDlgProc, NULLHANDLE, IDD_STATUS, nullptr);
  // Only the worker ends the dialog with TRUE, and the abort ends the worker
  // before it ends the dialog. Any other end (closed by the user, or a dialog
  // that never came up and so never posted StatusSem) ends the worker here as
  // the abort does, so that no installation goes on behind the final box.
  if (ended != TRUE) DosKillThread(Install);
  // The worker may still be undoing its queue; after an abort it is gone already.
  TID worker = Install;
  DosWaitThread(&worker, DCWW_WAIT);
  releaseProgressTexts();
  DosCloseEventSem(StatusSem);

  if (Success) createDesktopObjects();
  // The desktop objects' store too is on the disk before the success is shown.
  if (Success && flushInstallation()) {
    InsMsg(MainWndFrame, "Installation of Vandrel for OS/2 completed successfully!");
  } else {
    InsMsg(MainWndFrame, kFailedMessage);
  }
  WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
}

VOID flowAbort(HWND hwnd) {
  DebugMsg("Installation aborted\n");
  WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
}
