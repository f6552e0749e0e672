/*
 * Wraps Presentation Manager calls into small helpers for windows, message boxes, dialog controls
 * and scroll bars, and asks the system for its longest path. The placing helpers read sizes
 * through positionOf, compute a target in 16-bit arithmetic and hand it to moveTo, so none of them
 * changes a size. The message functions differ in title, style and alarm and share showBox. The
 * control helpers pack their arguments into messages and unpack the reply where one is wanted. No
 * state is kept between calls.
 */
#include "pmlib/source/misc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "os2/dos.h"

ULONG GetPathLength(VOID) {
  // Set before the query because its result code is not looked at; a query that leaves length
  // alone yields this value.
  ULONG length = CCHMAXPATH;
  DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &length, sizeof length);
  return length;
}

// ---- Placing windows

namespace {

// The query's result is not checked, so the structure is zeroed first to have its fields defined
// whatever the call does.
SWP positionOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

// With SWP_MOVE as the only flag, HWND_TOP and the two zero sizes have no effect: stacking order
// and size stay as they are.
BOOL moveTo(HWND hwnd, SHORT x, SHORT y) { return WinSetWindowPos(hwnd, HWND_TOP, x, y, 0, 0, SWP_MOVE); }

// Centring in a rectangle of the given size, in 16-bit arithmetic; the
// division discards the remainder toward zero.
BOOL centreIn(HWND hwnd, SHORT cx, SHORT cy, LONG xOffset, LONG yOffset) {
  SWP swp = positionOf(hwnd);
  // With cx 640, a window 201 wide and offset 10, x is 439 / 2 + 10 = 229. A window wider than the
  // rectangle gets a negative start: 100 - 201 gives -50, so it sticks out on both sides.
  SHORT x = SHORT((cx - SHORT(swp.cx)) / 2 + SHORT(xOffset));
  SHORT y = SHORT((cy - SHORT(swp.cy)) / 2 + SHORT(yOffset));
  return moveTo(hwnd, x, y);
}

}  // namespace

BOOL SetWindowPosition(HWND hwnd, HWND hwndRef, LONG x, LONG y) {
  SHORT height = SHORT(positionOf(hwnd).cy);
  SHORT refHeight = SHORT(positionOf(hwndRef).cy);
  // Turns a distance from the top into the upward y axis: reference 400 high, window 100 high and
  // y 20 give 280, which puts the window's top edge at 380. The reference's own position is not
  // added, so the result counts from its lower left corner.
  return moveTo(hwnd, SHORT(x), SHORT(refHeight - height - SHORT(y)));
}

BOOL SetWinPos(HWND hwndRef, HWND hwnd, LONG xOffset, LONG yOffset) {
  SWP ref = positionOf(hwndRef);
  SWP own = positionOf(hwnd);
  // ref.y + ref.cy is the reference's top edge: y 50 and height 300 give 350, less an own height
  // of 120 gives 230.
  return moveTo(hwnd, SHORT(ref.x + SHORT(xOffset)), SHORT(ref.y + ref.cy - own.cy + SHORT(yOffset)));
}

BOOL CenterWindow(HWND hwnd, LONG xOffset, LONG yOffset) {
  // Only the parent's size is needed, since a child's coordinates already count from the parent's
  // lower left corner.
  SWP parent = positionOf(WinQueryWindow(hwnd, QW_PARENT));
  return centreIn(hwnd, SHORT(parent.cx), SHORT(parent.cy), xOffset, yOffset);
}

BOOL CenterWinInWindow(HWND hwndRef, HWND hwnd, LONG xOffset, LONG yOffset) {
  SWP ref = positionOf(hwndRef);
  return centreIn(hwnd, SHORT(ref.cx), SHORT(ref.cy), xOffset, yOffset);
}

// Restore positions are signed, as positions are; sizes are not.
VOID QueryWindowState(HWND hwnd, PSWP pswp) {
  WinQueryWindowPos(hwnd, pswp);
  if (!(pswp->fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) return;
  // The cast restores the sign that the unsigned window word has lost: 0xFFF6 becomes -10 and not
  // 65526.
  pswp->x = SHORT(WinQueryWindowUShort(hwnd, QWS_XRESTORE));
  pswp->y = SHORT(WinQueryWindowUShort(hwnd, QWS_YRESTORE));
  pswp->cx = WinQueryWindowUShort(hwnd, QWS_CXRESTORE);
  pswp->cy = WinQueryWindowUShort(hwnd, QWS_CYRESTORE);
}

VOID KillMessageBox(HWND hwndQuery, HWND hwnd) {
  MRESULT reply = WinSendMsg(hwnd, WM_QUERYFOCUSCHAIN, MPFROMSHORT(QFC_SELECTACTIVE), MPFROMHWND(hwndQuery));
  HWND active = HWNDFROMMP(reply);
  // The command is sent, not posted, so the active window has processed it before this function
  // returns.
  if (active && active != hwnd)
    WinSendMsg(active, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

ULONG SetWindowIcon(HWND hwndFrame, HMODULE hmod, ULONG id) {
  HPOINTER pointer = NULLHANDLE;
  if (id != 0) {
    // Loaded before any message is sent, so a failure leaves the frame's present icon in place.
    pointer = WinLoadPointer(HWND_DESKTOP, hmod, id);
    if (!pointer) return ERROR_INVALID_PARAMETER;
  }
  WinSendMsg(hwndFrame, WM_SETICON, MPFROMLONG(pointer), MPVOID);
  WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPVOID, MPVOID);
  return 0;
}

// ---- Message boxes

namespace {

// Each call formats into a buffer of its own, so boxes on two threads cannot
// overwrite each other's text.
constexpr size_t kMessageSize = 256;

ULONG showBox(PCSZ title, ULONG style, PCSZ format, va_list args, bool alarm) {
  char text[kMessageSize];
  std::vsnprintf(text, sizeof text, format, args);
  // The alarm has to come first, because WinMessageBox returns only when the user has answered.
  if (alarm) WinAlarm(HWND_DESKTOP, WA_ERROR);
  return WinMessageBox(HWND_DESKTOP, WinQueryActiveWindow(HWND_DESKTOP), text, title, 0, style);
}

}  // namespace

ULONG ShowErrorMsg(PCSZ format, ...) {
  va_list args;
  va_start(args, format);
  ULONG reply = showBox("Error", MB_OK | MB_ERROR, format, args, true);
  va_end(args);
  return reply;
}

ULONG ShowMsg(PCSZ format, ...) {
  va_list args;
  va_start(args, format);
  ULONG reply = showBox("Information...", MB_OK | MB_MOVEABLE, format, args, false);
  va_end(args);
  return reply;
}

ULONG QueryUser(ULONG style, PCSZ format, ...) {
  va_list args;
  va_start(args, format);
  ULONG reply = showBox("Verify", style, format, args, false);
  va_end(args);
  return reply;
}

VOID ShowMousePos(ULONG position) {
  ShowMsg("Mouse Pos (x/y): %d/%d", int(LOUSHORT(position)), int(HIUSHORT(position)));
}

// ---- Dialog controls

LONG QueryListboxSelection(HWND hwndDlg, ULONG id, LONG start, LONG length, PSZ buffer) {
  // The index travels in 16 bits; the cast extends its sign, so that 0xFFFF becomes -1 and
  // compares equal to LIT_NONE.
  LONG index =
      SHORT(SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, LM_QUERYSELECTION, MPFROMSHORT(start), MPVOID)));
  // Without a selection the buffer is not touched and keeps what the caller had in it.
  if (buffer && index != LIT_NONE)
    WinSendDlgItemMsg(hwndDlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length), MPFROMP(buffer));
  return index;
}

BOOL SetSelection(HWND hwndDlg, ULONG id, LONG index) {
  return BOOL(
      LONGFROMMR(WinSendDlgItemMsg(hwndDlg, id, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE))));
}

VOID AddListboxItem(HWND hwndDlg, ULONG id, PCSZ text) {
  WinSendDlgItemMsg(hwndDlg, id, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(text));
}

BOOL SetTextLimit(HWND hwndDlg, ULONG id, ULONG limit) {
  return BOOL(LONGFROMMR(WinSendDlgItemMsg(hwndDlg, id, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID)));
}

VOID SetButtonState(HWND hwndDlg, ULONG id, ULONG state) {
  WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(state), MPVOID);
}

ULONG QueryButtonState(HWND hwndDlg, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, MPVOID, MPVOID));
}

// The walk ends on reaching last, so a range that ends at the largest ID
// still ends.
VOID SetGroupButton(HWND hwndDlg, ULONG first, ULONG last, ULONG selected) {
  // Counting up from the larger ID would pass by the smaller one, so 105 to 101 is walked as 101
  // to 105.
  if (first > last) {
    ULONG swap = first;
    first = last;
    last = swap;
  }
  for (ULONG id = first;; ++id) {
    SetButtonState(hwndDlg, id, 0);
    if (id == last) break;
  }
  // Comes after the loop, which would otherwise clear it again. The ID is not tested against the
  // range.
  SetButtonState(hwndDlg, selected, 1);
}

ULONG QueryDlgItemDouble(HWND hwndDlg, ULONG id, double* value) {
  char text[32] = "";
  WinQueryDlgItemText(hwndDlg, id, sizeof text, text);
  // Without a match sscanf writes nothing, which keeps the caller's value. Text behind a number is
  // ignored: "2.5 mm" gives 2.5.
  std::sscanf(text, "%lf", value);
  return 0;
}

// The buffer holds "%f" of the largest double, so no value is ever cut.
ULONG SetDlgItemDouble(HWND hwndDlg, ULONG id, double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  // Zeros go from the end, but one digit behind the point stays: "2.500000" becomes "2.5" and
  // "3.000000" becomes "3.0". Text without a point, such as "inf", is left alone.
  if (char* point = std::strchr(text, '.')) {
    char* end = text + std::strlen(text);
    while (end > point + 2 && end[-1] == '0') --end;
    *end = '\0';
  }
  WinSetDlgItemText(hwndDlg, id, text);
  return 0;
}

VOID SetFieldLengths(HWND hwndDlg, ...) {
  va_list args;
  va_start(args, hwndDlg);
  for (;;) {
    // The ID is tested before a limit is fetched, so a single 0 ends the list and nothing is read
    // behind it.
    ULONG id = va_arg(args, ULONG);
    if (id == 0) break;
    ULONG limit = va_arg(args, ULONG);
    if (limit == 0) break;
    SetTextLimit(hwndDlg, id, limit);
  }
  va_end(args);
}

// ---- Scroll bars

LONG QueryScrollPos(HWND hwndScroll) {
  return SHORT(SHORT1FROMMR(WinSendMsg(hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID)));
}

VOID SetScrollPos(HWND hwndScroll, LONG position) {
  WinSendMsg(hwndScroll, SBM_SETPOS, MPFROMSHORT(position), MPVOID);
}

VOID SetScrollRange(HWND hwndScroll, LONG first, LONG last, LONG position) {
  WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT(position), MPFROM2SHORT(first, last));
}

// ---- Groups of controls

namespace {

void forEachItem(HWND hwndDlg, va_list args, BOOL (*call)(HWND, BOOL), BOOL flag) {
  // The ID is tested before the call, so a list of just 0 does nothing; without the 0 the walk
  // would run past the arguments.
  for (ULONG id; (id = va_arg(args, ULONG)) != 0;) call(WinWindowFromID(hwndDlg, id), flag);
}

}  // namespace

// A function cannot hand its "..." on, only a va_list, so each of the four needs its own va_start
// and va_end.
#define PMLIB_FOR_ITEMS(name, call, flag)   \
  VOID name(HWND hwndDlg, ...) {            \
    va_list args;                           \
    va_start(args, hwndDlg);                \
    forEachItem(hwndDlg, args, call, flag); \
    va_end(args);                           \
  }

PMLIB_FOR_ITEMS(EnableDialogItems, WinEnableWindow, TRUE)
PMLIB_FOR_ITEMS(DisableDialogItems, WinEnableWindow, FALSE)
PMLIB_FOR_ITEMS(ShowDialogItems, WinShowWindow, TRUE)
PMLIB_FOR_ITEMS(HideDialogItems, WinShowWindow, FALSE)
