// The installer's main module: the global installation state, the private
// messages through which the dialogs report to the main window, and the
// procedures of the start-up, script, dialogs, worker and desktop objects.
#pragma once

#include <cstddef>
#include <cstring>

#include "os2/os2.h"
#include "pmlib/source/list.h"

#define INSTALLER_VERSION "1.0"
#define PRODUCT_TITLE "Vandrel for OS/2 Installation"
#define SWITCH_TITLE "Vandrel For OS/2 Installation"

// Private messages, always posted.
#define WMU_STARTUP (WM_USER + 1)
#define WMU_PROGRESS (WM_USER + 2)
#define WMU_INSTALL (WM_USER + 3)
#define WMU_ABORT (WM_USER + 4)
#define WMU_SOURCEOK (WM_USER + 5)
#define WMU_RESTORETITLE (WM_USER + 6)

// Text sizes, terminating zero included.
#define PATH_SIZE CCHMAXPATH
#define NAME_SIZE 64
#define VALUE_SIZE 128

// One file to install. FileList keeps each entry only up to the zero that
// ends its SubDirectory (storedEntrySize), so that a list of many files holds
// none of that field's unused bytes: an entry of the list is read field by
// field and never copied whole.
typedef struct _FILEENTRY {
  CHAR SourceName[NAME_SIZE];    // relative to SourcePath
  CHAR TargetName[NAME_SIZE];    // name in the target directory
  ULONG FileSize;                // of the source when the list was built; 0 if unreadable
  CHAR SubDirectory[PATH_SIZE];  // section name; empty for [BASE]
} FILEENTRY, *PFILEENTRY;

// The bytes of an entry that FileList keeps.
inline ULONG storedEntrySize(const FILEENTRY* entry) {
  return (ULONG)(offsetof(FILEENTRY, SubDirectory) + strlen(entry->SubDirectory) + 1);
}

// Global installation state; everything starts as zero.
extern HAB hab;
extern HWND MainWndFrame;
extern RECTL rclWorkArea;
extern CHAR SourcePath[PATH_SIZE];
extern HLST FileList;
extern BOOL Copy;
extern BOOL Compression;
extern BOOL Debug;
extern ULONG RequiredDiskSpace;
extern ULONG BytesInstalled;
extern BOOL Success;
extern HEV StatusSem;
extern TID Install;
extern HWND StatusDlg;
extern HPOINTER Wait;
extern HPOINTER Arrow;
extern HWND Menu;
extern HWND PlsWait;

// The installation directory: the dialog edits it, the worker and the desktop objects read it.
extern CHAR InstallPath[PATH_SIZE];

// Start-up and the main window.
int installerMain(int argc, char* argv[]);
BOOL debugSwitchGiven(int argc, char* argv[]);
MRESULT MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The flow's steps, run by MainDlgProc.
VOID flowStartup(HWND hwnd);
VOID flowSourceOk(HWND hwnd);
VOID flowInstall(HWND hwnd);
VOID flowAbort(HWND hwnd);

// The script.
LONG GetBooleanSetting(PCSZ key, PCSZ defaultText);
VOID DoSettings(VOID);
VOID AddFilesToList(HLST list, PCSZ section);
ULONG scanDecimal(PCSZ text);
// Reads the open script: the settings, then every other section into FileList.
// ScriptError says why the script cannot be installed.
VOID readScript(VOID);
// FALSE, with ScriptError set, when a name list of the open script (of its
// sections when section is null, else of that section's keys) holds an empty
// name, which would end it early, or a name the profile engine did not take
// as written.
BOOL nameListSound(PCSZ names, ULONG size, PCSZ section);
// Why the script cannot be installed (an entry too long or aiming outside the
// installation directory); empty while the script is sound.
extern CHAR ScriptError[2 * PATH_SIZE];

// The path dialogs.
MRESULT GetSourcePathDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT GetPathInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT GetDiskDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PlsWaitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
VOID removeTrailingBackslash(PSZ text);
VOID joinPath(PSZ text, PCSZ name, size_t size);

// The worker and the status dialog.
VOID InstallFilesTo(PVOID installDirectory);
LONG InstallFile(PVOID entry, PVOID installDirectory);
// Puts everything the installation wrote on the disk; FALSE, after the failure is shown, when it cannot.
BOOL flushInstallation();
// Drops the work the worker's helper made ahead, before the process ends in the middle of the list.
VOID stopWorkingAhead();
// The target directory, target and source paths of an entry; FALSE when one does not fit.
BOOL entryPaths(PFILEENTRY entry, PCSZ installDirectory, PSZ directory, PSZ target, PSZ source);
ULONG progressPercent(ULONG bytesInstalled);
MRESULT StatusDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Desktop objects.
BOOL AddFolder(PCSZ title);
BOOL AddProgram(PCSZ title, PCSZ program, PCSZ startupDir, PCSZ parameters);
