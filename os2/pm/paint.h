// Painting: windows draw into the in-memory screen on their own thread when
// their thread has nothing else to do.
#pragma once

#include <chrono>
#include <functional>

#include "os2/win.h"

namespace os2::pm {

class Tree;
struct Window;

// Marks the top-level window that holds hwnd, and every one above it, for
// repainting; NULLHANDLE repaints the whole desktop. Never with the tree lock held.
void invalidate(HWND hwnd);
// The desktop's own contents paint again in `area` (screen coordinates) where
// no window covers it, and every window that shows there repaints, with those
// above it that it would draw over. Never with the tree lock held.
void invalidateArea(const RECTL& area);
// The part of the screen a window shows in: its rectangle within its
// parents'. With the tree lock held.
RECTL shownArea(Tree* tree, const Window& window);
// Paints what is marked among the windows of this thread; true if it did.
bool paintDirty(ULONG tid);
// True when no window waits to be painted and no painting is under way, so
// the screen shows a settled picture.
bool paintIdle();
// Calls `then` with the tree lock held once paintIdle, waiting up to `timeout`.
bool whenPaintIdle(std::chrono::milliseconds timeout, const std::function<void()>& then);

}  // namespace os2::pm
