// The system editor's window, read-only: a frame with the file's lines in
// the system's monospaced font, in a view that scrolls (arrow keys, Page Up
// and Down, Home and End, the scroll bar's arrows and shaft). The file is
// read as a text stream: CR LF is a line end and 0x1A ends the text. The
// lines in view are also the view's window text, so a transcript shows what
// a person reads.
#pragma once

#include <string>
#include <vector>

#include "os2/win.h"

namespace os2::wp {

void registerTextViewerClass(HAB hab);
// Opens the file (an OS/2 path) in a new window titled `title` with the
// icon of the object that opens it, which is in use while the window is
// open; false with the reason in *why when it cannot be read.
bool openTextViewer(const std::string& path, const std::string& title, HPOINTER icon, HOBJECT object,
                    std::string* why);
// The same window over lines of text (a report): NULLHANDLE when it cannot be created.
HWND openTextWindow(const std::string& title, std::vector<std::string> lines, HPOINTER icon, HOBJECT object);

}  // namespace os2::wp
