/*
 * Matches a file name against a pattern, first as a plain glob and then, for a name without a dot,
 * with the pattern's final ".*" or "." cut off.
 */
#include "os2/dos/wildcard.h"

namespace os2::dos {

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Iterative glob match with one backtracking point for the last "*".
bool globMatch(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // The last star takes one more character and the pattern after it starts over: "*AB" on
      // "AAB" meets 'B' against the second 'A', goes back to p = 1, n = 1 and then matches to the
      // end.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
  if (globMatch(pattern, name)) return true;
  bool noDot = name.find('.') == std::string::npos;
  if (noDot && endsWith(pattern, ".*")) return globMatch(pattern.substr(0, pattern.size() - 2), name);
  if (noDot && endsWith(pattern, ".")) return globMatch(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

}  // namespace os2::dos
