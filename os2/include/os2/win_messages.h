// The window manager's messages, the windows they may go to and the replies
// that come back from dialogs and message boxes: what the display driver and
// the scripted user hand the window manager as well (os2/win.h has it all).
#pragma once

#include "os2/os2def.h"

// Predefined windows.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// HWND_TOP and HWND_BOTTOM name places in the z-order and not windows. They are meant for
// hwndInsertBehind; HWND_DESKTOP and HWND_OBJECT serve as parents.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Messages.
#define WM_NULL 0x0000
// Sent while WinCreateWindow is still running, before the caller has the handle. A reply of TRUE
// stops the creation.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SETWINDOWPARAMS 0x000B
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
// Makes WinGetMsg return FALSE and so ends the message loop instead of reaching a window
// procedure.
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_QUERYDLGCODE 0x003A
// Arrives when the controls exist but before the dialog is shown. Reply TRUE only if the procedure
// set the focus itself, otherwise the default focus is lost.
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_ERASEBACKGROUND 0x004F
#define WM_QUERYFOCUSCHAIN 0x0051
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
// Each button has three messages in the order down, up, double click, so button n starts at 0x0071
// + 3 * (n - 1): button 2 at 0x0074.
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
// A program's own messages start here; the numbers below belong to the system and its controls.
#define WM_USER 0x1000

// Command sources (low word of mp2 of WM_COMMAND).
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// System commands.
#define SC_SIZE 0x8000
// These arrive in WM_SYSCOMMAND. They overlap the frame control IDs, for example 0x8002 is also
// FID_SYSMENU, so a bare number does not tell which is meant.
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011

// Control messages.
#define SM_SETHANDLE 0x0100
// The control messages are sent to the control itself, with WinSendMsg or by its ID with
// WinSendDlgItemMsg; a number has its meaning only for that class.
#define SM_QUERYHANDLE 0x0101
#define BM_CLICK 0x0120
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_DELETEALL 0x016E
#define MM_INSERTITEM 0x0180
#define MM_QUERYITEMCOUNT 0x0184
#define MM_SELECTITEM 0x0192
#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SLM_QUERYSLIDERINFO 0x036C
#define SLM_SETSLIDERINFO 0x0371

// Dialog results.
#define DID_OK 1
#define DID_CANCEL 2
// Equals 65535 and not -1, since WinDlgBox and WinProcessDlg return an unsigned 32-bit value.
#define DID_ERROR 0xFFFF

// Message box replies.
#define MBID_OK 1
// OK and Cancel match DID_OK and DID_CANCEL; the other replies have no counterpart there.
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// Alarms.
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2
