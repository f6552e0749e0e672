// What the frame offers the rest of the window manager: its system keys, its
// system menu, moving it from the keyboard, and whether it may be moved.
#pragma once

#include <vector>

#include "os2/win.h"

namespace os2::pm {

// Alt+F4 (close), Alt+F5 (restore), Alt+F7 (move), Alt+F8 (size),
// Alt+F9 (minimise), Alt+F10 (maximise),
// Alt+Space and Shift+Esc (system menu): the key becomes the WM_SYSCOMMAND
// of frameForCommand. False for any other key, or when no frame takes it.
bool frameSystemKey(HWND frame, MPARAM mp1, MPARAM mp2);
// The frame that a system command given in `frame` acts on: `frame` or the
// nearest frame holding it that offers the command (its flags and state
// allow it); NULLHANDLE when that one is disabled or there is none.
HWND frameForCommand(HWND frame, USHORT command);
// A frame with a title bar can be moved by it unless this says otherwise
// (a message box without MB_MOVEABLE).
void setFrameMovable(HWND frame, bool movable);
bool frameMovable(HWND frame);

// Where on the screen the title bars of `frame` and of the shown frames
// inside it are: all of them that whether it is active changes.
std::vector<RECTL> titleBarsOnScreen(HWND frame);

// Opens the frame's system menu below its icon (above it for a minimised frame).
void openSystemMenu(HWND frame);
// Moves (or sizes) the frame with the arrow keys, as WinTrackRect does: an
// outline shows where it goes until Enter moves it there (or a click where the
// outline is); Esc leaves it where it was. The frame's thread handles its other
// messages meanwhile.
void trackFrameWithKeys(HWND frame, bool size);

}  // namespace os2::pm
