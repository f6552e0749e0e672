// Painting: windows draw into the in-memory screen on their own thread when
// their thread has nothing else to do.
#pragma once

#include "os2/win.h"

namespace os2::pm {

// Marks the top-level window that holds hwnd, and every one above it, for
// repainting; NULLHANDLE repaints the whole desktop. Never with the tree lock held.
void invalidate(HWND hwnd);
// Paints what is marked among the windows of this thread; true if it did.
bool paintDirty(ULONG tid);

}  // namespace os2::pm
