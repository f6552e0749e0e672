/*
 * Reads tildes by one rule in all three scans: a single tilde marks the character after it, a
 * doubled one shows as one tilde, and a lone one at the end is plain text.
 */
#include "os2/pm/mnemonic.h"

#include <cctype>

namespace os2::pm {

char mnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }
    return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// "A~~B~C" gives 3, the place of C in "A~BC".
size_t mnemonicIndex(const std::string& text) {
  size_t shown = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i, ++shown) {
    if (text[i] != '~') continue;
    if (text[i + 1] != '~') return shown;
    ++i;  // "~~" shows one tilde
  }
  return std::string::npos;
}

std::string withoutMnemonic(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size()) {
      if (text[i + 1] == '~') shown += '~';
      if (text[i + 1] == '~') ++i;
      continue;
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace os2::pm
