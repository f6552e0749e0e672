/*
 * Creates and destroys windows and answers small questions about them for the rest of the window
 * manager. WinCreateWindow packs its arguments for createWindow, which puts a filled-in window
 * into the tree under the lock and sends WM_CREATE only after releasing it. WinDestroyWindow takes
 * the lock twice, first to mark the windows and then to remove them, with WM_DESTROY delivered in
 * between. The lookups outside the anonymous namespace take the lock themselves and return copies,
 * so a caller must not hold it already.
 */
#include "os2/pm/windows.h"

#include <algorithm>

#include "os2/dos/trace.h"
#include "os2/pm/classes.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/display.h"
#include "os2/pm/focus.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"

namespace os2::pm {
namespace {

bool validParent(Tree* tree, HWND parent) {
  return parent == HWND_DESKTOP || parent == HWND_OBJECT || tree->find(parent) != nullptr;
}

// Puts the window just below `behind`: with siblings {A, B}, behind A gives {A, new, B}. A value
// that is not among the siblings puts it on top.
void insert(Tree* tree, Window& window, HWND behind) {
  auto& siblings = tree->childrenOf(window.parent);
  if (behind == HWND_BOTTOM) {
    siblings.push_back(window.hwnd);
    return;
  }
  auto at = std::find(siblings.begin(), siblings.end(), behind);
  siblings.insert(at == siblings.end() ? siblings.begin() : at + 1, window.hwnd);
}

// The window and everything below it, parents first.
void collect(Tree* tree, HWND hwnd, std::vector<HWND>& out) {
  out.push_back(hwnd);
  if (Window* window = tree->find(hwnd)) {
    for (HWND child : window->children) collect(tree, child, out);
  }
}

}  // namespace

HWND createWindow(const CreateParams& params) {
  // A window belongs to the thread that creates it: its queue and tid come from here, so a thread
  // without a message queue cannot make one.
  auto queue = currentQueueShared();
  if (!queue) {
    setLastError(PMERR_NO_MSG_QUEUE);
    return NULLHANDLE;
  }
  WindowClass cls;
  if (!findClass(params.pszClass, cls)) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  HWND hwnd;
  {
    Locked tree;
    if (!validParent(tree.get(), params.parent) ||
        (params.owner != NULLHANDLE && params.owner != HWND_DESKTOP && !tree->find(params.owner))) {
      return badWindow(NULLHANDLE);
    }
    auto window = std::make_unique<Window>();
    window->parent = params.parent;
    // The desktop as owner is stored as no owner, so a nonzero owner here is one that the check
    // above found.
    window->owner = params.owner == HWND_DESKTOP ? NULLHANDLE : params.owner;
    window->className = params.dlgProc ? "dialog" : cls.name;
    window->classAtom = cls.atom;
    window->traits = params.dlgProc ? dialogTraits() : cls.traits;
    window->proc = params.dlgProc ? params.dlgProc : cls.proc;
    window->dlgProc = params.dlgProc;
    window->dialog = params.dlgProc != nullptr;
    window->queue = queue;
    window->tid = queue->tid();
    window->style = params.style;
    window->id = params.id;
    window->text = params.text;
    window->x = params.x;
    window->y = params.y;
    window->cx = params.cx;
    window->cy = params.cy;
    window->frameFlags = params.frameFlags;
    // Before WM_CREATE: a control may size itself by it. A window without
    // a font of its own has its owner's, as PM's presentation parameters
    // pass down the owner chain (a dialog's system menu is in its font).
    window->font = params.font;
    // The owner was found under this same lock, so the lookup cannot come back null.
    if (window->font.empty() && window->owner) window->font = tree->find(window->owner)->font;
    bool frame = cls.traits.frameLike;
    // The larger size wins: a frame class asking for 8 bytes gets 24, one asking for 32 gets 32,
    // and any other class gets at least the 4 of QWL_USER. New bytes are zero.
    window->words.resize(std::max<ULONG>(frame ? kFrameWords : 4, cls.cbWindowData));
    Window& added = tree->add(std::move(window));
    insert(tree.get(), added, params.behind);
    // Only the handle leaves the scope; the reference must not be used once the lock is released.
    hwnd = added.hwnd;
  }
  // A dialog procedure hears WM_INITDLG instead, once its controls exist.
  if (!params.dlgProc && WinSendMsg(hwnd, WM_CREATE, params.ctlData, params.presParams)) {
    // A nonzero answer to WM_CREATE refuses the window. The error is set after the teardown so
    // that one set during it does not replace it.
    WinDestroyWindow(hwnd);
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  reportIfShown(hwnd);
  return hwnd;
}

void reportIfShown(HWND hwnd) {
  std::string title;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    // shownOnce is tested and set under one hold of the lock, so a frame is reported once however
    // often it is hidden and shown again.
    if (!window || window->shownOnce || !tree->visible(*window)) return;
    if (!isFrameLike(*window)) return;
    window->shownOnce = true;
    if (window->messageBox) return;  // the box reports itself, with its text
    title = window->text;
  }
  report(os2::drivers::Event::Kind::windowShown, title);
}

// Fields not listed here, such as the window words, pointers and menu items, keep what `out` had
// before. Code that needs another field from a snapshot must add it to this list.
bool snapshotWindow(HWND hwnd, Window& out) {
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return false;
  out.hwnd = window->hwnd;
  out.parent = window->parent;
  out.owner = window->owner;
  out.children = window->children;
  out.className = window->className;
  out.classAtom = window->classAtom;
  out.traits = window->traits;
  out.tid = window->tid;
  out.style = window->style;
  out.id = window->id;
  out.text = window->text;
  out.font = window->font;
  out.x = window->x;
  out.y = window->y;
  out.cx = window->cx;
  out.cy = window->cy;
  out.frameFlags = window->frameFlags;
  out.focus = window->focus;
  out.dialog = window->dialog;
  out.messageBox = window->messageBox;
  return true;
}

std::string windowText(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window ? window->text : std::string();
}

POINTL screenOriginOf(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window ? tree->screenOrigin(*window) : POINTL{0, 0};
}

std::string windowFont(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window ? window->font : std::string();
}

std::shared_ptr<ControlData> controlDataOf(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  // The shared pointer keeps the data alive for the caller even if the window is removed
  // meanwhile.
  return window ? window->data : nullptr;
}

void setControlData(HWND hwnd, std::shared_ptr<ControlData> data) {
  Locked tree;
  if (Window* window = tree->find(hwnd)) window->data = std::move(data);
}

// The search starts at the window itself, so a frame is its own answer.
HWND frameOf(HWND hwnd) {
  Locked tree;
  for (Window* window = tree->find(hwnd); window; window = tree->find(window->parent)) {
    if (isFrameLike(*window)) return window->hwnd;
  }
  return NULLHANDLE;
}

// Must run on the thread `tid` names, as WinDestroyWindow refuses windows of other threads.
// Handles are gathered first because destroying takes the lock and changes these lists. One that
// already went along with its owner is simply refused.
void destroyWindowsOfThread(ULONG tid) {
  std::vector<HWND> mine;
  {
    Locked tree;
    for (auto* list : {&tree->childrenOf(HWND_DESKTOP), &tree->childrenOf(HWND_OBJECT)}) {
      for (HWND hwnd : *list) {
        if (tree->find(hwnd)->tid == tid) mine.push_back(hwnd);
      }
    }
  }
  for (HWND hwnd : mine) WinDestroyWindow(hwnd);
}

}  // namespace os2::pm

using namespace os2::pm;

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
  OS2_TRACE(pm, WinCreateWindow, hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner,
            hwndInsertBehind, id, pCtlData, pPresParams);
  CreateParams params;
  params.parent = hwndParent;
  params.pszClass = pszClass;
  params.text = pszName ? pszName : "";
  params.style = flStyle;
  params.x = x;
  params.y = y;
  params.cx = cx;
  params.cy = cy;
  params.owner = hwndOwner;
  params.behind = hwndInsertBehind;
  params.id = id;
  params.ctlData = pCtlData;
  params.presParams = pPresParams;
  return createWindow(params);
}

BOOL WinDestroyWindow(HWND hwnd) {
  OS2_TRACE(pm, WinDestroyWindow, hwnd);
  std::vector<HWND> doomed;
  bool wasVisible = false;
  RECTL shown{};
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    // A window procedure that destroys its window again while handling WM_DESTROY is turned away
    // here.
    if (!window || window->destroying) return badWindow(FALSE);
    if (window->tid != currentTid()) return badWindow(FALSE);
    collect(tree.get(), hwnd, doomed);
    // Top-level windows it owns on this thread go with it.
    for (auto* list : {&tree->childrenOf(HWND_DESKTOP), &tree->childrenOf(HWND_OBJECT)}) {
      for (HWND other : *list) {
        Window* w = tree->find(other);
        if (w->owner == hwnd && w->tid == window->tid && !w->destroying) collect(tree.get(), other, doomed);
      }
    }
    // All are marked before any procedure runs, so from the first WM_DESTROY on WinIsWindow denies
    // every one of them.
    for (HWND each : doomed) tree->find(each)->destroying = true;
    // Visibility and area are taken before WS_VISIBLE is cleared, for the repaint at the end.
    wasVisible = tree->visible(*window);
    shown = shownArea(tree.get(), *window);
    window->style &= ~WS_VISIBLE;
  }
  // Parents hear it before their children, while the windows are still in the tree and can be
  // queried.
  for (HWND each : doomed) callWindowProc(each, WM_DESTROY, nullptr, nullptr);
  std::vector<std::string> gone;
  {
    Locked tree;
    // Backwards through a parents-first list, so children are removed before their parents.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      Window* window = tree->find(*it);
      if (!window) continue;
      // Only a window once reported as shown is reported as destroyed, and its title must be saved
      // before removal.
      if (window->shownOnce && !window->messageBox) gone.push_back(window->text);
      tree->remove(*it);
    }
  }
  forgetFocus(doomed);
  if (wasVisible) invalidateArea(shown);
  for (auto& title : gone) report(os2::drivers::Event::Kind::windowDestroyed, title);
  return TRUE;
}

BOOL WinIsWindow([[maybe_unused]] HAB hab, HWND hwnd) {
  OS2_TRACE(pm, WinIsWindow, hab, hwnd);
  Locked tree;
  // A handle can still be found while WM_DESTROY is being handled, but the window no longer counts
  // as one.
  return tree->find(hwnd) && !tree->find(hwnd)->destroying;
}
