// The frames of the shell's own windows (folders, the text viewer): title
// bar with the object's icon as its system menu, the minimise and maximise
// buttons, a sizing border, and a client window filling the rest.
// Each opens a little below and to the right of the one before.
#pragma once

#include <string>

#include "os2/win.h"

namespace os2::wp {

// Creates and shows the frame with a client of the registered class; the
// client gets the focus; the keys it does not use go on to the frame (Alt+F4
// closes it). NULLHANDLE when it cannot be created.
HWND openShellFrame(const std::string& title, PCSZ clientClass, LONG cx, LONG cy, HPOINTER icon,
                    HWND* client);
// Sets the client's text to what it shows and, when that changed, reports it
// as a transcript's text line: what a person reads in the window.
void announceContents(HWND client, const std::string& text);
// The point of a mouse message, in the window's coordinates.
inline POINTL mousePoint(MPARAM mp1) { return {SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))}; }
// Brings the frame forward and gives its client the focus.
void bringForward(HWND frame, HWND client);

}  // namespace os2::wp
