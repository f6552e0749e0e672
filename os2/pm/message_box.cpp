// Message boxes: a small dialog with the text wrapped, an icon, and the
// buttons of the style, centred on its owner; modal on the calling thread,
// answering the MBID_ of the button pressed. It sounds the alarm of its icon
// and can be moved only with MB_MOVEABLE.
#include <algorithm>
#include <string>
#include <vector>

#include "os2/dos/trace.h"
#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"
#include "os2/pm/dialog.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/display.h"
#include "os2/pm/focus.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/last_error.h"
#include "os2/pm/painter.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

using namespace os2::pm;

namespace {

// Builds a message box from its style bits, runs it and returns the answer. WinMessageBox looks up
// buttons and icon, wraps the text, derives the frame's size from them, and creates the frame
// first and then its controls, which need it as parent. processDialog then holds the caller until
// messageBoxProc dismisses the box with a button's id. The box is destroyed only after that, and
// the id is the return value.
constexpr LONG kMargin = 10;
constexpr LONG kButtonWidth = 64;
constexpr LONG kButtonHeight = 24;
constexpr LONG kIconSize = 32;
constexpr LONG kMaxTextWidth = 360;

struct ButtonDef {
  USHORT id;
  const char* text;
};

std::vector<ButtonDef> buttonsOf(ULONG style) {
  // The low four bits choose the set. Any value not listed gets a single OK, so the list is never
  // empty, which the choice of the default button relies on.
  switch (style & 0x000F) {
    case MB_OKCANCEL:
      return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_RETRYCANCEL:
      return {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
    case MB_YESNO:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
    case MB_YESNOCANCEL:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}};
    case MB_CANCEL:
      return {{MBID_CANCEL, "Cancel"}};
    case MB_ENTER:
      return {{MBID_ENTER, "~Enter"}};
    case MB_ENTERCANCEL:
      return {{MBID_ENTER, "~Enter"}, {MBID_CANCEL, "Cancel"}};
    default:
      return {{MBID_OK, "OK"}};
  }
}

struct IconDef {
  LONG sptr;   // the system icon shown, 0 for none
  LONG alarm;  // the WA_ sound, -1 for none
};

IconDef iconOf(ULONG style) {
  switch (style & 0x00F0) {
    case MB_ICONQUESTION:
      return {SPTR_ICONQUESTION, WA_NOTE};
    case MB_ICONEXCLAMATION:
      return {SPTR_ICONWARNING, WA_WARNING};
    case MB_ICONASTERISK:
      return {SPTR_ICONINFORMATION, WA_NOTE};
    case MB_ICONHAND:
      return {SPTR_ICONERROR, WA_ERROR};
    default:
      return {0, -1};
  }
}

// Centred on the owner when it is on the screen, else on the screen; kept on it.
POINTL placeOf(HWND owner, LONG cx, LONG cy) {
  RECTL area{0, 0, os2::gpi::desktopScreen().width(), os2::gpi::desktopScreen().height()};
  SWP swp;
  // A hidden owner counts as none, and the box is centred on the screen.
  if (owner && WinIsWindowVisible(owner) && WinQueryWindowPos(owner, &swp)) {
    POINTL origin = screenOriginOf(owner);
    area = {origin.x, origin.y, origin.x + swp.cx, origin.y + swp.cy};
  }
  // An owner from 100 to 500 and a box 200 wide give x = 200.
  LONG x = (area.xLeft + area.xRight - cx) / 2;
  LONG y = (area.yBottom + area.yTop - cy) / 2;
  // The inner max keeps the bounds in order for a box larger than the screen, which then starts at
  // 0.
  return {std::clamp<LONG>(x, 0, std::max<LONG>(0, os2::gpi::desktopScreen().width() - cx)),
          std::clamp<LONG>(y, 0, std::max<LONG>(0, os2::gpi::desktopScreen().height() - cy))};
}

MRESULT messageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      // Esc, or Close, answers Cancel only where the box has a Cancel button.
      if (WinWindowFromID(hwnd, id)) WinDismissDlg(hwnd, id);
      return nullptr;
    }
    case WM_CLOSE:
      // Close takes the same path as Esc, so the check under WM_COMMAND decides: a box with only
      // Yes and No stays up.
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

HWND addControl(HWND box, PCSZ cls, const std::string& text, ULONG style, RECTL r, ULONG id) {
  CreateParams p;
  p.parent = box;
  p.pszClass = cls;
  p.text = text;
  p.style = style;
  p.x = r.xLeft;
  p.y = r.yBottom;
  p.cx = r.xRight - r.xLeft;
  p.cy = r.yTop - r.yBottom;
  // The box owns its controls, so a pressed button sends its WM_COMMAND to messageBoxProc.
  p.owner = box;
  // Each control goes beneath the earlier ones, so their order is that of creation.
  p.behind = HWND_BOTTOM;
  p.id = id;
  p.font = kDialogFont;
  return createWindow(p);
}

}  // namespace

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  OS2_TRACE(pm, WinMessageBox, hwndParent, hwndOwner, pszText, pszCaption, idWindow, flStyle);
  // HWND_DESKTOP passes unchecked as parent or owner, and an owner may also be absent; another
  // handle must be a window.
  if (hwndParent != HWND_DESKTOP && !WinIsWindow(NULLHANDLE, hwndParent)) return badWindow(ULONG(MBID_ERROR));
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !WinIsWindow(NULLHANDLE, hwndOwner)) {
    return badWindow(ULONG(MBID_ERROR));
  }
  std::string text = pszText ? pszText : "";
  // Only a null caption becomes "Error"; an empty one stays empty.
  std::string title = pszCaption ? pszCaption : "Error";
  auto font = fontNamed(kDialogFont);
  std::vector<ButtonDef> buttons = buttonsOf(flStyle);
  const IconDef icon = iconOf(flStyle);
  // The last button has no gap after it: three buttons take 3 * 74 - 10 = 212.
  LONG buttonsWidth = LONG(buttons.size()) * (kButtonWidth + kMargin) - kMargin;
  // The text column is at least 120 wide and, before wrapping, at most 360.
  LONG wanted = std::max<LONG>(textWidth(kDialogFont, text), 120);
  LONG textWidthPx = std::min(wanted, kMaxTextWidth);
  std::vector<std::string> lines = wrapText(font.get(), text, textWidthPx);
  // A line that stays wider than the limit after wrapping widens the column.
  for (const std::string& line : lines) textWidthPx = std::max(textWidthPx, textWidth(kDialogFont, line));
  LONG lineHeight = font ? font->metrics().lMaxBaselineExt : 16;
  // A short text still leaves the icon its full height.
  LONG textHeight = std::max<LONG>(LONG(lines.size()) * lineHeight, icon.sptr ? kIconSize : 0);
  LONG iconWidth = icon.sptr ? kIconSize + kMargin : 0;
  FrameParts parts = frameParts(FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, false);
  // The whole title shows beside the system-menu icon.
  LONG titleWidth = textWidth(kDialogFont, title) + 2 * parts.titleBar;
  // The widest of text, button row and title decides. With an icon, a text of 120 needs 42 + 120 +
  // 20 = 182, but three buttons need 212 + 20 = 232.
  LONG cx = std::max({iconWidth + textWidthPx + 2 * kMargin, buttonsWidth + 2 * kMargin, titleWidth}) +
            2 * parts.border;
  // The three margins lie above the text, between text and buttons, and below the buttons.
  LONG cy = textHeight + kButtonHeight + 3 * kMargin + 2 * parts.border + parts.titleBar;
  // The desktop as owner is treated as no owner.
  HWND owner = hwndOwner == HWND_DESKTOP ? NULLHANDLE : hwndOwner;
  POINTL at = placeOf(owner, cx, cy);

  CreateParams frame;
  frame.parent = hwndParent;
  frame.pszClass = WC_FRAME;
  frame.text = title;
  // Without WS_VISIBLE, so the controls are added while the frame is hidden.
  frame.style = WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
  frame.x = at.x;
  frame.y = at.y;
  frame.cx = cx;
  frame.cy = cy;
  frame.owner = owner;
  frame.id = idWindow;
  frame.dlgProc = messageBoxProc;
  frame.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
  frame.font = kDialogFont;
  // Asked before the box exists, then kept in its window as the focus to remember.
  const HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
  HWND box = createWindow(frame);
  if (!box) return MBID_ERROR;
  {
    Locked tree;
    Window* window = tree->find(box);
    window->messageBox = true;
    window->focusBefore = focusBefore;
  }
  setFrameMovable(box, flStyle & MB_MOVEABLE);
  // Counted down from the top edge. Taking textHeight off this leaves exactly one margin above the
  // buttons.
  LONG textTop = cy - parts.border - parts.titleBar - kMargin;
  LONG left = parts.border + kMargin;
  if (icon.sptr) {
    addControl(box, WC_STATIC, "#" + std::to_string(icon.sptr), WS_VISIBLE | SS_SYSICON,
               {left, textTop - kIconSize, left + kIconSize, textTop}, 0);
  }
  addControl(box, WC_STATIC, text, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK,
             {left + iconWidth, textTop - textHeight, left + iconWidth + textWidthPx, textTop}, 0);
  // Bits 8 and 9 give the default button from 0, limited to the last one: 0x0200 asks for index 2,
  // which in a box of two buttons becomes 1.
  size_t defaultIndex = std::min<size_t>((flStyle >> 8) & 0x3, buttons.size() - 1);
  LONG x = (cx - buttonsWidth) / 2;
  HWND focus = NULLHANDLE;
  for (size_t i = 0; i < buttons.size(); ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == defaultIndex ? BS_DEFAULT : 0);
    HWND button = addControl(
        box, WC_BUTTON, buttons[i].text, style,
        {x, parts.border + kMargin, x + kButtonWidth, parts.border + kMargin + kButtonHeight}, buttons[i].id);
    // The default button is also the one handed to processDialog for the focus.
    if (i == defaultIndex) focus = button;
    x += kButtonWidth + kMargin;
  }
  // Reported before the wait, so the box is known while it is still up.
  report(os2::drivers::Event::Kind::messageBox, title, text, flStyle);
  // None is -1 because 0 is itself a WA_ value.
  if (icon.alarm >= 0) WinAlarm(HWND_DESKTOP, ULONG(icon.alarm));
  ULONG reply = processDialog(box, focus);
  // Dismissing only ends processDialog; the window is destroyed here.
  WinDestroyWindow(box);
  report(os2::drivers::Event::Kind::messageBoxReply, title, "", reply);
  return reply;
}
