// OS/2 wildcard matching of file names.
#pragma once

#include <string>

namespace os2::dos {

// "*" matches any run of characters, "?" one character, letters A to Z fold.
// As on OS/2, a pattern ending in ".*" or "." also matches names without
// that extension, so "*.*" matches README.
bool matchesPattern(const std::string& pattern, const std::string& name);

}  // namespace os2::dos
