// The "Installed Software" window: a frame with a menu bar (Verify,
// Remove...) over the list of the prefix's installations (name, directory,
// date, outcome), one selected. The mouse selects (button 2 also opens the
// line's pop-up menu, a double click verifies), and so do the arrow keys,
// Home, End, Page Up and Down; Enter verifies, Delete removes, Shift+F10
// opens the pop-up. Verify shows its findings in a window; Remove asks in a
// message box and shows what went and what stayed; the files are read and
// removed on a thread of their own. The list's lines are the client's text,
// so a transcript shows them.
#pragma once

#include "os2/win.h"

namespace os2::wp {
struct ShellObject;
}

namespace os2::software {

void registerSoftwareWindowClass(HAB hab);
// On the shell's thread: opens the window, or brings it forward when it is open.
void openSoftwareWindow(const os2::wp::ShellObject& object);
// From any thread: the open window reads the records again.
void recordsChanged();

}  // namespace os2::software
