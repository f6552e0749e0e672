// Finding windows in a snapshot of the window tree by what a person sees.
#pragma once

#include <string>
#include <vector>

#include "os2/drivers/desktop.h"

namespace os2::drivers {

const WindowInfo* byHandle(const std::vector<WindowInfo>& windows, HWND hwnd);
// True when `ancestor` holds the window, directly or further up.
bool isInside(const std::vector<WindowInfo>& windows, const WindowInfo& window, HWND ancestor);
// A frame or dialog (not a message box).
bool isTopWindow(const WindowInfo& window);
// The text as shown: the tildes that mark mnemonics removed.
std::string shownText(const std::string& text);
// A menu item's text as a step names it: shown, without the key after a tab.
std::string menuItemText(const std::string& text);
// Exactly the pattern, or, for a pattern ending in '*', starting with the rest.
bool matchesPattern(const std::string& text, const std::string& pattern);

}  // namespace os2::drivers
