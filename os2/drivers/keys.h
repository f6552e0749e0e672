// Key names of the script, as the WM_CHAR parameters a keyboard would give.
#pragma once

#include <string>

#include "os2/os2def.h"

namespace os2::drivers {

struct KeyStroke {
  USHORT flags = 0;  // KC_*
  USHORT ch = 0;
  USHORT vk = 0;
  unsigned char scan = 0;  // the scan code, with KC_SCANCODE
  MPARAM mp1() const;
  MPARAM mp2() const;
};

// "Enter", "Esc", "Tab", "Shift+Tab", "Space", "Backspace", "Delete", "Home",
// "End", "Left", "Right", "Up", "Down", "F1" to "F12", one character, or
// "Alt+" and one character or one of the keys before ("Alt+F4"). False for a
// name it does not know.
bool keyNamed(const std::string& name, KeyStroke* key);
// The name keyNamed takes for a stroke, or empty when the script has none
// for it (a function key, say, or a key released).
std::string keyName(const KeyStroke& key);
// The stroke that types one character.
KeyStroke characterKey(unsigned char ch);

}  // namespace os2::drivers
