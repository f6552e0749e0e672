// Dialog templates: checking them and building the windows they describe.
#include <algorithm>
#include <cstdio>

#include "os2/pm/classes.h"
#include "os2/pm/dialog.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/focus.h"
#include "os2/pm/fonts.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/last_error.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

constexpr ULONG kMaxItems = 1024;
thread_local HMODULE tlsLoadingModule = NULLHANDLE;

HWND firstTabStop(HWND dialog) {
  Locked tree;
  Window* window = tree->find(dialog);
  if (!window) return NULLHANDLE;
  for (HWND child : window->children) {
    Window* c = tree->find(child);
    if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return child;
  }
  return NULLHANDLE;
}

// How far the template's controls reach above the room that the border and
// the title bar leave them. Templates are laid out in units of the system
// font, and a title bar of that font can be taller than the room a template
// left above its top control; the frame is made that much taller, so that no
// control covers the title and the controls keep their places.
LONG titleBarOverlap(const DLGDEF& dlg, const DialogUnits& du, const CreateParams& frame) {
  FrameParts parts = frameParts(frame.style, frame.frameFlags, false);
  if (!parts.titleBar) return 0;
  LONG room = frame.cy - parts.border - parts.titleBar;
  LONG top = 0;
  for (ULONG i = 0; i < dlg.cItems; ++i) top = std::max(top, du.y(dlg.pItems[i].y) + du.y(dlg.pItems[i].cy));
  return std::max<LONG>(0, top - room);
}

}  // namespace

HMODULE loadingModule() { return tlsLoadingModule; }

bool validTemplate(const DLGDEF& dlg, std::string* error) {
  char buffer[96];
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  if (dlg.cItems > kMaxItems) return fail("too many controls");
  if (dlg.cItems && !dlg.pItems) return fail("controls missing");
  if (dlg.cx < 0 || dlg.cy < 0) return fail("negative dialog size");
  for (ULONG i = 0; i < dlg.cItems; ++i) {
    const DLGITEMDEF& item = dlg.pItems[i];
    WindowClass cls;
    if (!findClass(item.pszClass, cls)) {
      std::snprintf(buffer, sizeof buffer, "control %u: unknown class", unsigned(i));
      return fail(buffer);
    }
    if (item.cx < 0 || item.cy < 0 || item.id > 0xFFFF) {
      std::snprintf(buffer, sizeof buffer, "control %u: bad size or ID", unsigned(i));
      return fail(buffer);
    }
  }
  return true;
}

HWND buildDialog(HWND parent, HWND owner, PFNWP proc, HMODULE hmod, const DLGDEF& dlg, PVOID createParams,
                 bool messageBox) {
  std::string why;
  if (!proc || !validTemplate(dlg, &why)) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  std::string font = dlg.pszFont ? dlg.pszFont : "";
  DialogUnits du = dialogUnits();
  CreateParams frame;
  frame.parent = parent;
  frame.pszClass = WC_FRAME;
  frame.text = dlg.pszTitle ? dlg.pszTitle : "";
  frame.style = dlg.flStyle & ~WS_VISIBLE;
  frame.x = du.x(dlg.x);
  frame.y = du.y(dlg.y);
  frame.cx = du.x(dlg.cx);
  frame.cy = du.y(dlg.cy);
  frame.owner = owner;
  frame.id = dlg.id;
  frame.dlgProc = proc;
  frame.frameFlags = dlg.flCreateFlags;
  frame.font = font;
  frame.cy += titleBarOverlap(dlg, du, frame);
  const HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
  HWND hwnd = createWindow(frame);
  if (!hwnd) return NULLHANDLE;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    window->messageBox = messageBox;
    window->focusBefore = focusBefore;
  }
  HMODULE saved = tlsLoadingModule;
  tlsLoadingModule = hmod;
  for (ULONG i = 0; i < dlg.cItems; ++i) {
    const DLGITEMDEF& item = dlg.pItems[i];
    CreateParams control;
    control.parent = hwnd;
    control.pszClass = item.pszClass;
    control.text = item.pszText ? item.pszText : "";
    control.style = item.flStyle;
    control.x = du.x(item.x);
    control.y = du.y(item.y);
    control.cx = du.x(item.cx);
    control.cy = du.y(item.cy);
    control.owner = hwnd;
    control.behind = HWND_BOTTOM;  // template order is z-order and tab order
    control.id = item.id;
    control.ctlData = const_cast<void*>(item.pCtlData);
    control.font = font;
    HWND child = createWindow(control);
    if (!child) {
      tlsLoadingModule = saved;
      WinDestroyWindow(hwnd);
      setLastError(PMERR_INVALID_PARAMETERS);
      return NULLHANDLE;
    }
  }
  tlsLoadingModule = saved;
  HWND focus = firstTabStop(hwnd);
  BOOL focusSet = LONGFROMMR(callWindowProc(hwnd, WM_INITDLG, MPFROMHWND(focus), createParams)) != 0;
  if (!WinIsWindow(NULLHANDLE, hwnd)) return NULLHANDLE;  // it ended itself
  if (dlg.flStyle & WS_VISIBLE) {
    // Focus first, so that a key for the dialog reaches its control once the dialog can be seen.
    if (!focusSet) activate(hwnd, focus);
    WinShowWindow(hwnd, TRUE);
  }
  return hwnd;
}

}  // namespace os2::pm
