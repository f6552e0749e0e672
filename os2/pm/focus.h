// The input focus, the active window and the mouse capture: one of each for
// the whole desktop, guarded by the tree lock.
#pragma once

#include <vector>

#include "os2/win.h"

namespace os2::pm {

void forgetFocus(const std::vector<HWND>& destroyed);
// Activates a frame that has just been shown, giving the focus to `focus`
// (the frame itself when NULLHANDLE).
void activate(HWND frame, HWND focus);
// The window that keys given to `hwnd` (a frame, or any window) go to.
HWND keyTarget(HWND hwnd);
// Whether a frame shows itself active: the active window, or a frame inside
// it that holds the focus.
bool frameShowsActive(HWND frame);
// The screen's window gained or lost the host's keyboard focus: the active
// window's title bars show it.
void setScreenFocus(bool focused);
MRESULT queryFocusChain(HWND hwnd, ULONG request);

}  // namespace os2::pm
