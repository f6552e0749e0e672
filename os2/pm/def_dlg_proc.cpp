// The default dialog procedure: the keyboard interface of dialogs, and
// commands that end them.
#include <cctype>
#include <vector>

#include "os2/dos/trace.h"
#include "os2/pm/classes.h"
#include "os2/pm/frame.h"
#include "os2/pm/menu_bar.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

using namespace os2::pm;

namespace {

// A copy of what the key handling needs from a window, so it can move the focus and send messages
// after usableItems has released the tree lock.
struct Item {
  HWND hwnd;
  ULONG id;
  ULONG style;
  PCSZ classAtom;
  ClassTraits traits;
  std::string text;
};

// The dialog's controls that can take input, in tab order.
std::vector<Item> usableItems(HWND dialog) {
  std::vector<Item> items;
  Locked tree;
  Window* window = tree->find(dialog);
  if (!window) return items;
  for (HWND child : window->children) {
    Window* c = tree->find(child);
    if ((c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) {
      items.push_back({child, c->id, c->style, c->classAtom, c->traits, c->text});
    }
  }
  return items;
}

bool isPushButton(const Item& item) {
  return item.classAtom == WC_BUTTON && (item.style & 0x000F) == BS_PUSHBUTTON;
}

// Posts the command in the button's name straight to the dialog; the button itself gets no
// message, and the focus stays where it is.
void press(HWND dialog, const Item& button) {
  WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(button.id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

// The focus goes to a control by the keyboard: an entry field comes with its
// whole text selected, as PM gives it.
void focusByKey(const Item& item) {
  WinSetFocus(HWND_DESKTOP, item.hwnd);
  if (item.classAtom == WC_ENTRYFIELD) WinSendMsg(item.hwnd, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), nullptr);
}

void moveFocus(HWND dialog, bool backwards) {
  std::vector<Item> stops;
  for (Item& item : usableItems(dialog)) {
    if (item.style & WS_TABSTOP) stops.push_back(item);
  }
  if (stops.empty()) return;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // stops.size() stands for focus on no tab stop: forwards then goes to the first stop, backwards
  // to the last.
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].hwnd == focus) at = i;
  }
  size_t next;
  if (at == stops.size()) {
    next = backwards ? stops.size() - 1 : 0;
  } else {
    // Adding the size before taking 1 off keeps the unsigned sum from wrapping: of 3 stops,
    // backwards from 0 gives (0 + 3 - 1) % 3 = 2, and forwards from 2 gives 0.
    next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  focusByKey(stops[next]);
}

// A focused push button comes before the BS_DEFAULT one. With neither, nothing is posted, though
// dialogKey still counts the key as used.
void enter(HWND dialog) {
  std::vector<Item> items = usableItems(dialog);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  for (const Item& item : items) {
    if (item.hwnd == focus && isPushButton(item)) return press(dialog, item);
  }
  for (const Item& item : items) {
    if (isPushButton(item) && (item.style & BS_DEFAULT)) return press(dialog, item);
  }
}

bool mnemonic(HWND dialog, char letter) {
  // The cast matters: tolower is undefined for a negative char, which letters above 0x7F can be.
  letter = char(std::tolower(static_cast<unsigned char>(letter)));
  std::vector<Item> items = usableItems(dialog);
  for (size_t i = 0; i < items.size(); ++i) {
    if (mnemonicOf(items[i].text) != letter) continue;
    if (isPushButton(items[i])) {
      press(dialog, items[i]);
    } else if (!items[i].traits.takesFocus && i + 1 < items.size()) {
      // The next usable item, as hidden and disabled controls were left out of the list.
      focusByKey(items[i + 1]);  // a label hands on to what it labels
    } else {
      focusByKey(items[i]);
    }
    return true;
  }
  return false;
}

bool runsModally(HWND dialog) {
  Locked tree;
  Window* window = tree->find(dialog);
  return window && window->modal;
}

// Returns non-null for a key it used; null lets WinDefDlgProc try the frame's and the menu bar's
// keys.
MRESULT dialogKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return nullptr;
  if (flags & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_TAB:
        moveFocus(hwnd, flags & KC_SHIFT);
        return MRFROMSHORT(TRUE);
      case VK_BACKTAB:
        moveFocus(hwnd, true);
        return MRFROMSHORT(TRUE);
      case VK_NEWLINE:
      case VK_ENTER:
        enter(hwnd);
        return MRFROMSHORT(TRUE);
      case VK_ESC:
        // Goes as a command, so that the program's dialog procedure can act on Esc before the
        // default one dismisses the dialog.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMSHORT(TRUE);
      default:
        break;
    }
  }
  // Letters need no Alt here. Space is left out, and the limit of 0x100 keeps the cast to char
  // from dropping bits.
  if ((flags & KC_CHAR) && ch > ' ' && ch < 0x100 && mnemonic(hwnd, char(ch))) return MRFROMSHORT(TRUE);
  return nullptr;
}

}  // namespace

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_TRACE(pm, WinDefDlgProc, hwndDlg, msg, mp1, mp2);
  switch (msg) {
    case WM_INITDLG:
      return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      // Any command that reaches this point ends the dialog, with the command's id as its result;
      // a dialog procedure that wants to stay open must not pass it on.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CHAR:
      if (MRESULT used = dialogKey(hwndDlg, mp1, mp2)) return used;
      return MRFROMSHORT(frameSystemKey(hwndDlg, mp1, mp2) || menuBarKey(hwndDlg, mp1, mp2));
    case WM_CLOSE:
      // A dialog in its modal loop ends with DID_CANCEL. A modeless one has no
      // loop to hand a result to: it gets the Cancel command that Esc gives.
      if (runsModally(hwndDlg)) {
        WinDismissDlg(hwndDlg, DID_CANCEL);
      } else {
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      }
      return nullptr;
    default:
      return frameWndProc(hwndDlg, msg, mp1, mp2);
  }
}
