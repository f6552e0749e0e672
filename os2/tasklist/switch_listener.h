// Requests to come forward, across processes: WinSwitchToProgram in any
// process of the prefix sends the entry's handle to the socket of the
// process that owns the entry; a listener thread there receives it and calls
// the handler that the window manager registered.
#pragma once

#include <functional>
#include <string>

#include "os2/os2def.h"
#include "os2/tasklist/process_identity.h"

namespace os2::tasklist {

// Called on the listener thread with the entry and its window; it should
// post to the window's thread rather than touch the window itself.
using SwitchRequestHandler = std::function<void(HSWITCH hswitch, HWND hwnd)>;

// Registers the handler (an empty one drops requests). Thread-safe.
void setSwitchRequestHandler(SwitchRequestHandler handler);

// Starts this process' listener if it does not run yet; false when its
// socket cannot be made.
bool startSwitchListener();

// Stops the listener and removes its socket (at the end of a test, say).
void stopSwitchListener();

// Sends the request to the owner's listener; false when nobody listens there.
bool sendSwitchRequest(const ProcessIdentity& owner, HSWITCH hswitch);

}  // namespace os2::tasklist
