// The global installation state of the main module; everything starts as zero.
#include "install/main.h"

HAB hab;
HWND MainWndFrame;
RECTL rclWorkArea;
CHAR SourcePath[PATH_SIZE];
HLST FileList;
BOOL Copy;
BOOL Compression;
BOOL Debug;
ULONG RequiredDiskSpace;
ULONG BytesInstalled;
BOOL Success;
HEV StatusSem;
TID Install;
HWND StatusDlg;
HPOINTER Wait;
HPOINTER Arrow;
HWND Menu;
HWND PlsWait;
CHAR InstallPath[PATH_SIZE];
CHAR ScriptError[2 * PATH_SIZE];
