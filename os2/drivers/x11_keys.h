// Keys of an X keyboard as the WM_CHAR parameters of PM.
#pragma once

#include "os2/drivers/keys.h"

namespace os2::drivers {

// The stroke for a key press: `keysym` as the X keyboard maps it with the
// event's shift state, `keycode` the X key code (its scan code is 8 less).
// False for a key PM would not hear of: a modifier on its own, or a
// character that code page 437 does not have.
bool strokeFromKeysym(unsigned long keysym, unsigned keycode, KeyModifiers modifiers, KeyStroke* stroke);

// The code page 437 byte for a Unicode character; 0 when it has none.
unsigned char cp437FromUnicode(char32_t ch);

}  // namespace os2::drivers
