// Buttons: push buttons (default, hidden, mnemonic) and check boxes.
#include <algorithm>

#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/painter.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// Each button window's own state, reached through controlData. check is 0 for off and 1 for on;
// automatic three-state boxes also use 2, and BM_SETCHECK stores whatever low word it is given.
struct ButtonData : ControlData {
  bool pressed = false;  // button 1 went down on it
  USHORT check = 0;
};

ULONG styleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
ULONG kindOf(HWND hwnd) { return styleOf(hwnd) & 0x000F; }
// The range takes in the radio and three-state styles as well, so click and onPaint treat them all
// as check boxes.
bool isCheck(HWND hwnd) { return kindOf(hwnd) >= BS_CHECKBOX && kindOf(hwnd) <= BS_AUTO3STATE; }

// The one path for mouse, space bar and BM_CLICK. pointer says whether to act as for a mouse
// click: it decides about the focus and is passed on in the command. A disabled button does
// nothing.
void click(HWND hwnd, bool pointer) {
  ULONG style = styleOf(hwnd);
  if (style & WS_DISABLED) return;
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (isCheck(hwnd)) {
    auto* data = controlData<ButtonData>(hwnd);
    if (kindOf(hwnd) == BS_AUTOCHECKBOX) data->check = data->check ? 0 : 1;
    if (kindOf(hwnd) == BS_AUTORADIOBUTTON) data->check = 1;
    // Cycles 0, 1, 2 and back: (2 + 1) % 3 is 0.
    if (kindOf(hwnd) == BS_AUTO3STATE) data->check = USHORT((data->check + 1) % 3);
    // Sent after check has changed, so an owner that answers with BM_QUERYCHECK reads the new
    // state. The owner's code runs inside this call; data is not used after it.
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // BS_NOPOINTERFOCUS holds the focus back for mouse clicks only; a click from the keyboard still
  // takes it.
  if (!(style & BS_NOPOINTERFOCUS) || !pointer) WinSetFocus(HWND_DESKTOP, hwnd);
  ULONG msg = (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : (style & BS_HELP) ? WM_HELP : WM_COMMAND;
  WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer ? TRUE : FALSE));
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  bool space = ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) ||
               ((flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
  if (space && !(flags & KC_KEYUP)) {
    click(hwnd, false);
    return MRFROMSHORT(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);  // on to the dialog
}

bool isPush(const Window& window) {
  return window.classAtom == WC_BUTTON && (window.style & 0x000F) == BS_PUSHBUTTON;
}

// The default emphasis follows the focus among a dialog's push buttons: the
// focused one shows it; while no push button there has the focus, the
// BS_DEFAULT one does.
bool showsDefault(HWND hwnd) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  Locked tree;
  Window* self = tree->find(hwnd);
  if (!self) return false;
  Window* focused = tree->find(focus);
  // With the focus on a Cancel push button, a sibling OK that has BS_DEFAULT loses the emphasis;
  // with the focus in an entry field, OK shows it.
  if (focused && focused->parent == self->parent && isPush(*focused)) return focus == hwnd;
  return self->style & BS_DEFAULT;
}

// The push buttons beside hwnd (itself included) paint again: the emphasis may have moved.
void repaintPushButtons(HWND hwnd) {
  std::vector<HWND> buttons;
  {
    Locked tree;
    Window* self = tree->find(hwnd);
    Window* parent = self ? tree->find(self->parent) : nullptr;
    if (!parent) return;
    for (HWND child : parent->children) {
      if (isPush(*tree->find(child))) buttons.push_back(child);
    }
  }
  for (HWND button : buttons) WinInvalidateRect(button, nullptr, FALSE);
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  ULONG style = styleOf(hwnd);
  RECTL r = painter.bounds();
  uint32_t ink = (style & WS_DISABLED) ? colour::kDisabledText : colour::kBlack;
  if (isCheck(hwnd)) {
    painter.fill(r, colour::kFace);
    // At most 12 high and centred, with the bottom of r taken as 0: in a height of 20 the square
    // runs from 4 to 16; in a height of 8 it fills all 8.
    LONG box = std::min<LONG>(12, r.yTop - r.yBottom);
    RECTL square{0, (r.yTop - box) / 2, box, (r.yTop - box) / 2 + box};
    painter.fill(square, colour::kWhite);
    painter.frame(square, colour::kShadow, colour::kWhite);
    if (controlData<ButtonData>(hwnd)->check) {
      painter.fill({square.xLeft + 3, square.yBottom + 3, square.xRight - 3, square.yTop - 3}, ink);
    }
    painter.text({box + 4, r.yBottom, r.xRight, r.yTop}, windowText(hwnd), DT_LEFT | DT_VCENTER | DT_MNEMONIC,
                 ink);
    return;
  }
  bool down = controlData<ButtonData>(hwnd)->pressed;
  painter.fill(r, colour::kFace);
  if (showsDefault(hwnd)) {
    painter.frame(r, colour::kBlack, colour::kBlack);
    r = {r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  }
  painter.frame(r, down ? colour::kShadow : colour::kWhite, down ? colour::kWhite : colour::kShadow);
  painter.text(r, windowText(hwnd), DT_CENTER | DT_VCENTER | DT_MNEMONIC, ink);
  if (WinQueryFocus(HWND_DESKTOP) == hwnd && painter.font()) {
    // The focus: a dotted line around the text.
    LONG width = painter.font()->textWidth(withoutMnemonic(windowText(hwnd))) + 6;
    LONG height = painter.font()->metrics().lMaxBaselineExt + 2;
    // Centred, but kept 2 inside r on either side. With r from 1 to 81, a width of 40 gives 21 to
    // 61; a width of 100 would start at -9 and is cut to 3 to 79.
    LONG x = std::max(r.xLeft + 2, (r.xLeft + r.xRight - width) / 2);
    LONG y = std::max(r.yBottom + 2, (r.yBottom + r.yTop - height) / 2);
    painter.dottedFrame({x, y, std::min(r.xRight - 2, x + width), std::min(r.yTop - 2, y + height)},
                        colour::kBlack);
  }
}

}  // namespace

MRESULT buttonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_BUTTON1DOWN:
      controlData<ButtonData>(hwnd)->pressed = true;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case WM_BUTTON1UP: {
      auto* data = controlData<ButtonData>(hwnd);
      bool was = data->pressed;
      // Cleared before click, so the owner's code run by it finds the button up. A release with no
      // press before it clicks nothing.
      data->pressed = false;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      if (was) click(hwnd, true);
      return MRFROMSHORT(TRUE);
    }
    case BM_CLICK:
      click(hwnd, SHORT1FROMMP(mp1) != 0);
      return nullptr;
    case BM_SETCHECK: {
      auto* data = controlData<ButtonData>(hwnd);
      USHORT old = data->check;
      data->check = SHORT1FROMMP(mp1);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(old);
    }
    case BM_QUERYCHECK:
      return MRFROMSHORT(controlData<ButtonData>(hwnd)->check);
    case BM_SETDEFAULT: {
      ULONG style = styleOf(hwnd);
      // While a sibling push button has the focus, showsDefault still gives the emphasis to that
      // one, whatever the style says here.
      WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? style | BS_DEFAULT : style & ~BS_DEFAULT);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    case WM_SETFOCUS:
      // Comes for gaining and for losing the focus, and both can move the emphasis to another
      // button. A check box paints no focus mark, so nothing is repainted for it.
      if (!isCheck(hwnd)) repaintPushButtons(hwnd);
      return nullptr;
    case WM_CHAR:
      return onChar(hwnd, mp1, mp2);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
