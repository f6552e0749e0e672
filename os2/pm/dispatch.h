// Calling window procedures, and the per-thread error of WinGetLastError.
#pragma once

#include "os2/win.h"

namespace os2::pm {

// Calls the window's procedure on this thread, without the tree lock; 0 for
// a window that is gone.
MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Sends to the owner of `hwnd` when it is a window, else does nothing.
MRESULT notifyOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// WinDispatchMsg: calls the procedure for a posted message.
MRESULT dispatchPosted(const QMSG& qmsg);

// True when the message is the one WinDispatchMsg is handing over on this
// thread, that is, it was posted; answers once per dispatch.
bool takePosted(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace os2::pm
