// Loading, running and ending dialogs; reaching their controls.
#include "os2/pm/dialog.h"

#include <cstring>
#include <utility>

#include "os2/dos/trace.h"
#include "os2/pm/focus.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/resources.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

using namespace os2::pm;

namespace {

// Number of modal loops nested on this thread. ModalScope raises and lowers it, and processDialog
// reads it when WM_QUIT arrives.
thread_local int modalDepth = 0;

// A dialog that no longer exists counts as dismissed. *result then keeps the value of the previous
// call, or the caller's initial DID_ERROR if there was none.
bool takeDismissed(HWND hwnd, ULONG* result) {
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return true;
  *result = window->result;
  return window->dismissed;
}

// Whether `window` may have the focus again once `dialog` has ended: it is
// there, outside the dialog, shown and enabled up to the desktop.
bool takesFocusBack(HWND window, HWND dialog) {
  Locked tree;
  Window* w = tree->find(window);
  if (!w || w->hwnd == dialog || tree->isDescendant(window, dialog) || !tree->visible(*w)) return false;
  for (; w; w = tree->find(w->parent)) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

}  // namespace

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  OS2_TRACE(pm, WinLoadDlg, hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  const RESOURCEDEF* res = findResource(hmod, RT_DIALOG, idDlg);
  if (!res) return NULLHANDLE;
  if (res->cbData < sizeof(DLGDEF)) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  return buildDialog(hwndParent, hwndOwner, pfnDlgProc, hmod, *static_cast<const DLGDEF*>(res->pData),
                     pCreateParams);
}

namespace {

// One modal loop of this thread. Its end, also by the unwind of a killed
// thread, gives back the owner it disabled unless the dismissal already did.
class ModalScope {
 public:
  explicit ModalScope(HWND dialog) : dialog_(dialog) {
    ++modalDepth;
    Locked tree;
    if (Window* window = tree->find(dialog_)) window->modal = true;
  }
  ~ModalScope() {
    --modalDepth;
    if (MessageQueue* queue = currentQueue()) queue->settleInput();
    HWND stillDisabled = NULLHANDLE;
    {
      Locked tree;
      if (Window* window = tree->find(dialog_)) {
        window->modal = false;
        std::swap(stillDisabled, window->disabledOwner);
      }
    }
    if (stillDisabled) WinEnableWindow(stillDisabled, TRUE);  // ended by WM_QUIT or a kill
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND dialog_;
};

}  // namespace

ULONG WinProcessDlg(HWND hwndDlg) {
  OS2_TRACE(pm, WinProcessDlg, hwndDlg);
  return processDialog(hwndDlg, NULLHANDLE);
}

ULONG os2::pm::processDialog(HWND hwndDlg, HWND focus) {
  HWND owner, before;
  bool ownerWasEnabled = false;
  {
    Locked tree;
    Window* window = tree->find(hwndDlg);
    if (!window || !window->dialog || window->tid != currentTid()) return badWindow(ULONG(DID_ERROR));
    owner = window->owner;
    before = window->focusBefore;
    if (Window* o = tree->find(owner)) ownerWasEnabled = !(o->style & WS_DISABLED);
  }
  if (ownerWasEnabled) {
    WinEnableWindow(owner, FALSE);
    Locked tree;
    if (Window* window = tree->find(hwndDlg)) window->disabledOwner = owner;
  }
  if (!WinIsWindowVisible(hwndDlg)) {
    WinShowWindow(hwndDlg, TRUE);
    if (WinQueryActiveWindow(HWND_DESKTOP) != hwndDlg) WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
  }
  if (focus) activate(hwndDlg, focus);
  ULONG result = DID_ERROR;
  {
    ModalScope scope(hwndDlg);
    QMSG qmsg;
    while (!takeDismissed(hwndDlg, &result)) {
      if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
        // WM_QUIT ends every modal loop it passes through on its way out.
        if (modalDepth > 1) WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
        result = DID_ERROR;
        break;
      }
      WinDispatchMsg(NULLHANDLE, &qmsg);
    }
  }
  // The focus goes back to the window that had it before the dialog, where
  // that can still take it; else the owner becomes active again.
  if (takesFocusBack(before, hwndDlg)) {
    WinSetFocus(HWND_DESKTOP, before);
  } else if (ownerWasEnabled && WinIsWindow(NULLHANDLE, owner)) {
    WinSetActiveWindow(HWND_DESKTOP, owner);
  }
  return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  OS2_TRACE(pm, WinDlgBox, hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!hwnd) return DID_ERROR;
  ULONG result = WinProcessDlg(hwnd);
  if (WinIsWindow(NULLHANDLE, hwnd)) WinDestroyWindow(hwnd);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  OS2_TRACE(pm, WinDismissDlg, hwndDlg, usResult);
  std::shared_ptr<MessageQueue> queue;
  HWND owner = NULLHANDLE;
  RECTL shown{};
  {
    Locked tree;
    Window* window = tree->find(hwndDlg);
    if (!window || !window->dialog) return badWindow(FALSE);
    window->dismissed = true;
    window->result = usResult;
    std::swap(owner, window->disabledOwner);
    queue = window->queue;
  }
  // The owner takes input again as soon as the dialog is dismissed, and
  // before the dialog is seen to go: whoever sees it gone finds the owner
  // ready for the next key.
  if (owner) WinEnableWindow(owner, TRUE);
  {
    Locked tree;
    if (Window* window = tree->find(hwndDlg)) {
      if (tree->visible(*window)) shown = shownArea(tree.get(), *window);
      window->style &= ~WS_VISIBLE;  // a dismissed dialog is hidden at once
    }
  }
  queue->wake();
  invalidateArea(shown);
  return TRUE;
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_TRACE(pm, WinSendDlgItemMsg, hwndDlg, idItem, msg, mp1, mp2);
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
  OS2_TRACE(pm, WinQueryDlgItemText, hwndDlg, idItem, lMaxText, pszText);
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    if (pszText && lMaxText > 0) pszText[0] = '\0';
    return 0;
  }
  return ULONG(WinQueryWindowText(item, lMaxText, pszText));
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  OS2_TRACE(pm, WinSetDlgItemText, hwndDlg, idItem, pszText);
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}
