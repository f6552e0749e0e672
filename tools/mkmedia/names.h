// The names of a distribution medium: the stored name of a compressed file,
// and what names the installer can take from setup.ini and install.
#pragma once

#include <string>

namespace mkmedia {

// Limits of the installer's fields (each without its terminating zero).
inline constexpr size_t kMaxFileName = 63;     // target and source names
inline constexpr size_t kMaxSectionName = 63;  // the profile engine keeps 63 characters of a name
inline constexpr size_t kMaxValue = 127;       // a value read from the script
inline constexpr size_t kMaxNameList = 1024;   // names, a zero after each, one more zero

// The name a compressed file is stored under: the last character of the
// extension replaced by '_', or "._" appended to a name without extension.
std::string underscoreName(const std::string& name);

// The name with the letters A to Z in upper case, as OS/2 compares file names.
std::string foldCase(const std::string& name);

// Why the installer cannot install a file or directory of this name, or
// empty when it can: it must be a plain OS/2 name of printable ASCII that the
// script's syntax carries unchanged (no '=', no '[' or ';' in front, no
// blanks at either end; a directory's name, which heads a section, no ']').
std::string problemWithName(const std::string& name, bool directory);

}  // namespace mkmedia
