/*
 * Looks up windows in a snapshot and compares their texts; pointers returned point into the
 * caller's vector and last only while it is unchanged.
 */
#include "os2/drivers/window_match.h"

namespace os2::drivers {

const WindowInfo* byHandle(const std::vector<WindowInfo>& windows, HWND hwnd) {
  for (const WindowInfo& w : windows) {
    if (w.hwnd == hwnd) return &w;
  }
  return nullptr;
}

bool isInside(const std::vector<WindowInfo>& windows, const WindowInfo& window, HWND ancestor) {
  // Starts at the parent, so a window is not inside itself; a parent missing from the snapshot
  // ends the climb.
  for (const WindowInfo* at = byHandle(windows, window.parent); at; at = byHandle(windows, at->parent)) {
    if (at->hwnd == ancestor) return true;
  }
  return false;
}

bool isTopWindow(const WindowInfo& window) { return window.frameLike; }

std::string shownText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "~File" gives "File" and "a~~b" gives "a~b"; a tilde at the end stays.
    if (text[i] == '~' && i + 1 < text.size() && text[i + 1] != '~') continue;
    out += text[i];
  }
  return out;
}

std::string menuItemText(const std::string& text) { return shownText(text.substr(0, text.find('\t'))); }

bool matchesPattern(const std::string& text, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*') {
    // A text shorter than the prefix compares unequal; "*" alone matches everything.
    return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  return text == pattern;
}

}  // namespace os2::drivers
