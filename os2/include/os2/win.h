// The window manager (PMWIN): message queues, windows and dialogs, controls,
// message boxes, pointers, focus and capture. What the rooms below the window
// manager share of it has headers of its own, which this one includes: its
// messages and replies (win_messages.h), key strokes (win_keys.h), errors
// (pm_errors.h) and the graphics with their colours (gpi.h).
#pragma once

#include "os2/gpi.h"
#include "os2/os2def.h"
#include "os2/pm_errors.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

// Declares the window manager's calls with the styles, indexes and structures they take. A thread
// calls WinInitialize, then WinCreateMsgQueue, creates its windows and loops over WinGetMsg and
// WinDispatchMsg, which hands each message to the PFNWP of the window's class; the queue is
// destroyed before WinTerminate. A procedure passes on what it does not handle to
// WinDefWindowProc, or to WinDefDlgProc in a dialog. Numbers and addresses both travel in the two
// MPARAMs, so the message decides how they are unpacked.
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Window styles.
#define WS_VISIBLE 0x80000000u
// The WS_ styles fill the upper 16 bits and leave the lower 16 to the window's class. For a
// button, 0x80020400 is WS_VISIBLE, WS_TABSTOP and BS_DEFAULT.
#define WS_DISABLED 0x40000000u
#define WS_CLIPCHILDREN 0x20000000u
#define WS_CLIPSIBLINGS 0x10000000u
#define WS_PARENTCLIP 0x08000000u
#define WS_SAVEBITS 0x04000000u
#define WS_SYNCPAINT 0x02000000u
#define WS_MINIMIZED 0x01000000u
#define WS_MAXIMIZED 0x00800000u
#define WS_ANIMATE 0x00400000u
#define WS_MULTISELECT 0x00040000u
#define WS_TABSTOP 0x00020000u
// Marks the first control of a group. The group runs up to the next control with this style, and
// the arrow keys move within it.
#define WS_GROUP 0x00010000u

// Frame styles and frame creation flags.
#define FS_ICON 0x00000001u
#define FS_ACCELTABLE 0x00000002u
#define FS_SHELLPOSITION 0x00000004u
#define FS_TASKLIST 0x00000008u
#define FS_NOBYTEALIGN 0x00000010u
#define FS_NOMOVEWITHOWNER 0x00000020u
#define FS_SYSMODAL 0x00000040u
// A frame adds its FS_ bits to the window styles: 0x94000080 is WS_VISIBLE, WS_CLIPSIBLINGS,
// WS_SAVEBITS and this border.
#define FS_DLGBORDER 0x00000080u
#define FS_BORDER 0x00000100u
#define FS_SCREENALIGN 0x00000200u
#define FS_MOUSEALIGN 0x00000400u
#define FS_SIZEBORDER 0x00000800u

// The FCF_ flags are a set of their own and must not be mixed with FS_ styles: 0x00000100 is
// FCF_DLGBORDER here but FS_BORDER there.
#define FCF_TITLEBAR 0x00000001u
#define FCF_SYSMENU 0x00000002u
#define FCF_MENU 0x00000004u
#define FCF_SIZEBORDER 0x00000008u
#define FCF_MINBUTTON 0x00000010u
#define FCF_MAXBUTTON 0x00000020u
// Both buttons at once, FCF_MINBUTTON | FCF_MAXBUTTON.
#define FCF_MINMAX 0x00000030u
#define FCF_DLGBORDER 0x00000100u
#define FCF_BORDER 0x00000200u
#define FCF_SHELLPOSITION 0x00000400u
#define FCF_TASKLIST 0x00000800u
#define FCF_NOBYTEALIGN 0x00001000u
#define FCF_ICON 0x00004000u
#define FCF_SCREENALIGN 0x00020000u

// Frame control IDs.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
// The frame's parts are its children under fixed IDs, so WinWindowFromID(hwndFrame, FID_CLIENT)
// finds the client window.
#define FID_CLIENT 0x8008

// Static styles.
#define SS_TEXT 0x0001u
// The kinds of static are numbers and not single bits: SS_ICON (3) contains the bits of SS_TEXT
// and SS_GROUPBOX. Mask the field and compare it instead of testing one bit.
#define SS_GROUPBOX 0x0002u
#define SS_ICON 0x0003u
#define SS_BITMAP 0x0004u
#define SS_SYSICON 0x000Bu
#define SS_AUTOSIZE 0x0040u

// Text drawing flags (also static text styles).
#define DT_LEFT 0x0000u
// DT_LEFT and DT_TOP are zero and thus the defaults. They can't be tested with &; left alignment
// means that neither DT_CENTER nor DT_RIGHT is set.
#define DT_QUERYEXTENT 0x0002u
#define DT_UNDERSCORE 0x0010u
#define DT_STRIKEOUT 0x0020u
#define DT_CENTER 0x0100u
#define DT_RIGHT 0x0200u
#define DT_TOP 0x0000u
#define DT_VCENTER 0x0400u
#define DT_BOTTOM 0x0800u
#define DT_MNEMONIC 0x2000u
#define DT_WORDBREAK 0x4000u
#define DT_ERASERECT 0x8000u

// Entry field styles.
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
// Lets the text scroll when it is wider than the field. With ES_MARGIN this makes the low part
// 0x000C of an entry field's style.
#define ES_AUTOSCROLL 0x0004u
#define ES_MARGIN 0x0008u
#define ES_AUTOTAB 0x0010u
#define ES_READONLY 0x0020u
#define ES_COMMAND 0x0040u
#define ES_UNREADABLE 0x0080u

// Button styles.
#define BS_PUSHBUTTON 0x0000u
// The button kinds run from 0 to 6 as one number, so they exclude each other. The flags from
// BS_HELP (0x0100) up are single bits that can be added to a kind.
#define BS_CHECKBOX 0x0001u
#define BS_AUTOCHECKBOX 0x0002u
#define BS_RADIOBUTTON 0x0003u
#define BS_AUTORADIOBUTTON 0x0004u
#define BS_3STATE 0x0005u
#define BS_AUTO3STATE 0x0006u
#define BS_HELP 0x0100u
#define BS_SYSCOMMAND 0x0200u
#define BS_DEFAULT 0x0400u
#define BS_NOPOINTERFOCUS 0x0800u
#define BS_NOBORDER 0x1000u

// Slider styles.
#define SLS_HORIZONTAL 0x0000u
#define SLS_VERTICAL 0x0001u
// Shares the value 0 with SLS_HORIZONTAL, SLS_HOMELEFT and SLS_PRIMARYSCALE1: a slider with no
// style bits has all four of these defaults.
#define SLS_CENTER 0x0000u
#define SLS_BOTTOM 0x0002u
#define SLS_TOP 0x0004u
#define SLS_SNAPTOINCREMENT 0x0008u
#define SLS_BUTTONSLEFT 0x0010u
#define SLS_BUTTONSRIGHT 0x0020u
#define SLS_OWNERDRAW 0x0040u
#define SLS_READONLY 0x0080u
#define SLS_RIBBONSTRIP 0x0100u
#define SLS_HOMELEFT 0x0000u
#define SLS_HOMERIGHT 0x0200u
#define SLS_PRIMARYSCALE1 0x0000u
#define SLS_PRIMARYSCALE2 0x0400u

// List box and scroll bar styles.
#define LS_MULTIPLESEL 0x0001u
#define LS_OWNERDRAW 0x0002u
#define LS_NOADJUSTPOS 0x0004u
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u

// Menu item styles and attributes.
#define MS_ACTIONBAR 0x0008u
#define MIS_TEXT 0x0001u
#define MIS_SUBMENU 0x0010u
#define MIS_SEPARATOR 0x0004u
#define MIS_SYSCOMMAND 0x0040u
#define MIA_DISABLED 0x4000u
// As a message parameter this becomes 0xFFFF, since MPFROMSHORT cuts it to 16 bits without a sign.
#define MIT_END ((SHORT)-1)

// Control notification codes (high word of mp1 of WM_CONTROL).
#define BN_CLICKED 1
// The codes are unique only within one class: 1 is also BN_CLICKED and SLN_CHANGE. Look at the
// control ID in the low word of mp1 before reading the code.
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define SLN_CHANGE 1

#define LIT_NONE (-1)
// Three names share -1, and the use decides the meaning: no item as a result, the start as a
// search position, the end as an insert position.
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

// Slider attributes and owner-drawn parts.
#define SMA_SHAFTDIMENSIONS 0
#define SMA_SHAFTPOSITION 1
#define SMA_SLIDERARMDIMENSIONS 2
#define SMA_SLIDERARMPOSITION 3
#define SMA_RANGEVALUE 0x0000
// Asks for the arm's position in scale increments, where SMA_RANGEVALUE means pixels along the
// shaft.
#define SMA_INCREMENTVALUE 0x0001
#define SDA_RIBBONSTRIP 1
#define SDA_SLIDERSHAFT 2
#define SDA_BACKGROUND 3
#define SDA_SLIDERARM 4

// Window positioning.
#define SWP_SIZE 0x0001u
// The SWP_ bits select which arguments of WinSetWindowPos count: without SWP_MOVE its x and y are
// ignored, without SWP_SIZE its cx and cy.
#define SWP_MOVE 0x0002u
#define SWP_ZORDER 0x0004u
#define SWP_SHOW 0x0008u
#define SWP_HIDE 0x0010u
#define SWP_NOREDRAW 0x0020u
#define SWP_NOADJUST 0x0040u
#define SWP_ACTIVATE 0x0080u
#define SWP_DEACTIVATE 0x0100u
#define SWP_MINIMIZE 0x0400u
#define SWP_MAXIMIZE 0x0800u
#define SWP_RESTORE 0x1000u

// WinQueryWindow relations.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_FRAMEOWNER 8

// Window words.
#define QWL_USER 0
// Negative indexes name fixed properties of a window, while indexes from 0 up are byte offsets
// into its window words.
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWS_FLAGS 8
#define QWS_RESULT 10
// The offsets from here step by 2, so each word holds 16 bits and is read with
// WinQueryWindowUShort. A 32-bit access would also take in the neighbour.
#define QWS_XRESTORE 12
#define QWS_YRESTORE 14
#define QWS_CXRESTORE 16
#define QWS_CYRESTORE 18
#define QWS_XMINIMIZE 20
#define QWS_YMINIMIZE 22

// WM_QUERYFOCUSCHAIN requests.
#define QFC_NEXTINCHAIN 1
#define QFC_ACTIVE 2
#define QFC_FRAME 3
#define QFC_SELECTACTIVE 4
#define QFC_PARTOFCHAIN 5

// Message box styles (the replies are in os2/win_messages.h).
#define MB_OK 0x0000u
// The style is built of fields, four bits each: buttons, icon, default button. MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0114. MB_ICONASTERISK (0x30) has the bits of two other
// icons, so mask with 0xF0 and compare.
#define MB_OKCANCEL 0x0001u
#define MB_RETRYCANCEL 0x0002u
#define MB_ABORTRETRYIGNORE 0x0003u
#define MB_YESNO 0x0004u
#define MB_YESNOCANCEL 0x0005u
#define MB_CANCEL 0x0006u
#define MB_ENTER 0x0007u
#define MB_ENTERCANCEL 0x0008u
#define MB_NOICON 0x0000u
#define MB_ICONQUESTION 0x0010u
#define MB_ICONEXCLAMATION 0x0020u
#define MB_ICONASTERISK 0x0030u
#define MB_ICONHAND 0x0040u
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000u
#define MB_DEFBUTTON2 0x0100u
#define MB_DEFBUTTON3 0x0200u
#define MB_APPLMODAL 0x0000u
#define MB_SYSTEMMODAL 0x1000u
#define MB_HELP 0x2000u
#define MB_MOVEABLE 0x4000u

// System pointers.
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18

// Presentation parameters.
#define PP_FOREGROUNDCOLOR 1
#define PP_BACKGROUNDCOLOR 3
#define PP_FONTNAMESIZE 15

// Predefined window classes.
#define WC_FRAME ((PCSZ)(uintptr_t)0xFFFF0001u)
// The WC_ values are numbers dressed as string pointers. They must be compared as pointers before
// anything reads a class name through them, since there is no text at that address.
#define WC_COMBOBOX ((PCSZ)(uintptr_t)0xFFFF0002u)
#define WC_BUTTON ((PCSZ)(uintptr_t)0xFFFF0003u)
#define WC_MENU ((PCSZ)(uintptr_t)0xFFFF0004u)
#define WC_STATIC ((PCSZ)(uintptr_t)0xFFFF0005u)
#define WC_ENTRYFIELD ((PCSZ)(uintptr_t)0xFFFF0006u)
#define WC_LISTBOX ((PCSZ)(uintptr_t)0xFFFF0007u)
#define WC_SCROLLBAR ((PCSZ)(uintptr_t)0xFFFF0008u)
#define WC_TITLEBAR ((PCSZ)(uintptr_t)0xFFFF0009u)
#define WC_SLIDER ((PCSZ)(uintptr_t)0xFFFF0026u)

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

// The sizes come before the positions and y before x, the reverse of the x, y, cx, cy arguments of
// WinSetWindowPos. Fill it by field name.
typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// Describes one part to draw for an owner-drawn control; it reaches the owner through the address
// in mp2 of WM_DRAWITEM. For a slider idItem is one of the SDA_ parts.
typedef struct _OWNERITEM {
  HWND hwnd;
  HPS hps;
  ULONG fsState;
  ULONG fsAttribute;
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;
  LONG idItem;
  ULONG hItem;
} OWNERITEM, *POWNERITEM;

typedef struct _SLDCDATA {
  // The size of this structure, 12: these 4 bytes and four USHORTs.
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;
static_assert(sizeof(SLDCDATA) == 12, "SLDCDATA is 12 bytes");

// Anchor blocks and message queues.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
// The severity is in the high half and the PMERR_ code in the low one, so take ERRORIDERROR of the
// result before comparing it.
ERRORID WinGetLastError(HAB hab);

// Messages.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
// Calls the window's procedure for a message WinGetMsg has fetched and gives back its result.
// WinGetMsg returns FALSE for WM_QUIT, which ends the usual loop.
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Queues the message and returns before it is handled, so an address in mp1 or mp2 must stay valid
// until then; a local variable of the sender will not do.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns only when the window procedure has handled the message, with that procedure's result, so
// addresses of local variables may be passed.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Windows.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// The parent decides where the window is placed and clipped; the owner receives its notifications,
// such as WM_CONTROL and WM_COMMAND.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
// Window words that hold an address need this pair of calls: WinQueryWindowULong carries 32 bits,
// too few for a pointer of a 64-bit host.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// cchBufferMax counts the terminating zero, whereas WinQueryWindowTextLength does not, so a buffer
// for the whole text needs that length plus 1.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
// The shown child of hwnd at the point (hwnd's coordinates), or with
// fChildren its deepest shown descendant there; hwnd itself when none is,
// HWND_DESKTOP for a point on no window of the desktop.
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Converts in place: with fClient TRUE from the frame's rectangle to that of its client, with
// FALSE from the client's to the frame's.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);

// Dialogs.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Loads the dialog and returns without waiting. WinProcessDlg then runs it until WinDismissDlg;
// WinDlgBox does both steps and destroys the window as well.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
// Ends the dialog's loop with usResult and hides it but does not destroy it. A dialog made by
// WinLoadDlg still needs WinDestroyWindow.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// Focus, activation, capture.
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
// NULLHANDLE as hwnd releases the capture.
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);

// Pointers, menus, alarms.
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// Painting.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
// Every WinBeginPaint needs this call. WinBeginPaint also validates the update region; a WM_PAINT
// handler that skips it keeps getting the message.
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
