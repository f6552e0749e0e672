// Window and dialog helpers of the utility library, and the system's maximum
// path length. Positions are the platform's: origin at the lower left of the
// parent, y upwards; computed positions are 16-bit, and each placing helper
// only moves the window, passing on WinSetWindowPos's result.
#pragma once

#include "os2/os2def.h"
#include "os2/win.h"

#define PMLIB_PRINTF(formatArg, firstArg) __attribute__((format(printf, formatArg, firstArg)))

// The maximum path length including the terminating zero; 260 when the
// system cannot say.
ULONG GetPathLength(VOID);

// Places the window x from the left and y downwards from the top of the
// reference.
BOOL SetWindowPosition(HWND hwnd, HWND hwndRef, LONG x, LONG y);
// Puts the window's upper left corner on the reference's, moved by the offsets
// (a positive y offset moves it up). Both share a parent.
BOOL SetWinPos(HWND hwndRef, HWND hwnd, LONG xOffset, LONG yOffset);
// Centres the window in its parent, or by the reference's size, plus offsets.
BOOL CenterWindow(HWND hwnd, LONG xOffset, LONG yOffset);
BOOL CenterWinInWindow(HWND hwndRef, HWND hwnd, LONG xOffset, LONG yOffset);
// The window's position; for a minimized or maximized frame its restore
// rectangle, with the state kept in fl.
VOID QueryWindowState(HWND hwnd, PSWP pswp);
// Presses OK of the box or dialog that the window's focus chain would
// activate; nothing when that is the window itself.
VOID KillMessageBox(HWND hwndQuery, HWND hwnd);
// Gives a frame the pointer resource as icon (id 0: none). 0, or 87 when the
// pointer cannot be loaded.
ULONG SetWindowIcon(HWND hwndFrame, HMODULE hmod, ULONG id);

// Message boxes over the active window, with the text formatted printf-style
// and cut to 255 characters; each returns the reply.
ULONG ShowErrorMsg(PCSZ format, ...) PMLIB_PRINTF(1, 2);
ULONG ShowMsg(PCSZ format, ...) PMLIB_PRINTF(1, 2);
ULONG QueryUser(ULONG style, PCSZ format, ...) PMLIB_PRINTF(2, 3);
// Shows a packed mouse position: x in the low word, y in the high word.
VOID ShowMousePos(ULONG position);

// List boxes. The selection from start (LIT_FIRST for the first), its text in
// the buffer (when given) cut to length - 1 characters; LIT_NONE for none.
LONG QueryListboxSelection(HWND hwndDlg, ULONG id, LONG start, LONG length, PSZ buffer);
BOOL SetSelection(HWND hwndDlg, ULONG id, LONG index);
VOID AddListboxItem(HWND hwndDlg, ULONG id, PCSZ text);

// Entry fields, buttons and numeric fields.
BOOL SetTextLimit(HWND hwndDlg, ULONG id, ULONG limit);
VOID SetButtonState(HWND hwndDlg, ULONG id, ULONG state);
ULONG QueryButtonState(HWND hwndDlg, ULONG id);
// Clears every button from first to last (either order) and checks one.
VOID SetGroupButton(HWND hwndDlg, ULONG first, ULONG last, ULONG selected);
// Reads the control's number; text that holds none leaves the value as it is.
ULONG QueryDlgItemDouble(HWND hwndDlg, ULONG id, double* value);
// Shows the value with six decimals less the trailing zeros, one kept.
ULONG SetDlgItemDouble(HWND hwndDlg, ULONG id, double value);
// Pairs of entry field ID and text limit, ended by an ID or limit of 0.
VOID SetFieldLengths(HWND hwndDlg, ...);

// Scroll bars.
LONG QueryScrollPos(HWND hwndScroll);
VOID SetScrollPos(HWND hwndScroll, LONG position);
VOID SetScrollRange(HWND hwndScroll, LONG first, LONG last, LONG position);

// Controls of a dialog by ID, the list ended by 0.
VOID EnableDialogItems(HWND hwndDlg, ...);
VOID DisableDialogItems(HWND hwndDlg, ...);
VOID ShowDialogItems(HWND hwndDlg, ...);
VOID HideDialogItems(HWND hwndDlg, ...);
