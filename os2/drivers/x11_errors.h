// X protocol errors that are expected and survived: the server may refuse
// what it need not grant (a shared memory segment it cannot reach, the focus
// for a window that is not viewable yet).
#pragma once

#include <X11/Xlib.h>

#include <functional>

namespace os2::drivers {

// Makes the calls and waits for the server's answer; false when it answered
// any of them with an error, which is then not fatal. Needs the caller's
// serialisation of Xlib calls.
bool succeeds(Display* display, const std::function<void()>& calls);

}  // namespace os2::drivers
