// A thread that waits for another thread to end may have work of its own
// that must not wait with it: the window manager registers what such a
// thread still does now and then (paint what became visible of its windows,
// so that the screen never shows a window that is gone).
#pragma once

namespace os2::dos {

using WaitingWork = void (*)();

// Registers the work; null unregisters. Called once at start-up.
void setWaitingWork(WaitingWork work);

}  // namespace os2::dos
