/*
 * Turns file names into their stored form and case-folded form, and tests whether a name can be
 * installed at all, without touching the disk.
 */
#include "tools/mkmedia/names.h"

#include <cstring>

namespace mkmedia {

std::string underscoreName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return name + "._";
  std::string stored = name;
  // SETUP.EXE becomes SETUP.EX_, and so does SETUP.EXD, so different names can end up the same.
  stored.back() = '_';
  return stored;
}

std::string foldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

std::string problemWithName(const std::string& name, bool directory) {
  if (name.empty()) return "the name is empty";
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E) return "the name holds a character that is not printable ASCII";
    // strchr would also match a zero byte, but the range check above has already returned for it.
    if (std::strchr("\\/:*?\"<>|", c) != nullptr)
      return std::string("OS/2 does not allow '") + char(c) + "' in a name";
    if (c == '=') return "the script cannot hold '=' in a name";
    if (c == ']' && directory) return "the script cannot hold ']' in a name";
  }
  // front() and back() need the non-empty name that the first check guarantees.
  if (name.front() == '[' || name.front() == ';')
    return "the script cannot hold a name that starts with '" + name.substr(0, 1) + "'";
  if (name.front() == ' ' || name.back() == ' ') return "the script drops blanks at the ends of a name";
  if (name.back() == '.') return "OS/2 drops a dot at the end of a name";
  return "";
}

}  // namespace mkmedia
