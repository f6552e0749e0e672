// The keys PM hears, in one table: the name a script gives each, the
// WM_CHAR parameters it makes, and the X key symbols that are it.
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

// The modifiers held with a key.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key of the table by name: "Enter", "Esc", "Tab", "Space", "Backspace",
// "Insert", "Delete", "Home", "End", "Left", "Right", "Up", "Down", "PageUp",
// "PageDown", "Break", "F1" to "F24"; or one character. Either may follow
// "Shift+", "Ctrl+" and "Alt+" in any order ("Alt+F4", "Shift+End",
// "Ctrl+a"); a character takes no "Shift+", its case says it. "Alt" alone
// is loneAlt(). False for a name it does not know.
bool keyNamed(const std::string& name, KeyStroke* key);
// The name keyNamed takes for a stroke (the modifiers written Shift+, Ctrl+,
// Alt+), or empty for one it has no name for: a key released, a character
// that is not printable ASCII, a virtual key the table lacks.
std::string keyName(const KeyStroke& key);
// The stroke that types one character.
KeyStroke characterKey(unsigned char ch);
// Alt pressed and released with nothing between (it takes the keyboard to
// the menu bar): PM's lone key-up of VK_ALT, which a script names "Alt".
KeyStroke loneAlt();

// The stroke of a key of the table, found by its X key symbol, with these
// modifiers; false when the table has no such key.
bool strokeOfKeysym(unsigned long keysym, KeyModifiers modifiers, KeyStroke* key);

}  // namespace os2::drivers
