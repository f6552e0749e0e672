/*
 * Turns an X key press into a PM stroke: keys that only modify others are dropped, the key table
 * is asked next, and failing that the character the keysym types is looked up in code page 437.
 * Whichever way the stroke was found, its scan code is filled in last.
 */
#include "os2/drivers/x11_keys.h"

#include <X11/keysym.h>

#include "os2/gpi/codepage.h"
#include "os2/win_keys.h"

namespace os2::drivers {
namespace {

bool isModifier(unsigned long keysym) {
  return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
         keysym == XK_Mode_switch || keysym == XK_Num_Lock || keysym == XK_Scroll_Lock;
}

// The Unicode character a keysym types; 0 for none.
char32_t unicodeOf(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return char32_t(keysym);
  // Keysyms from 0x01000000 to 0x01FFFFFF carry the code point in their low 24 bits: 0x010020AC
  // gives U+20AC.
  if ((keysym & 0xFF000000ul) == 0x01000000ul) return char32_t(keysym & 0x00FFFFFFul);
  if (keysym == XK_EuroSign) return U'\u20AC';
  return 0;
}

}  // namespace

unsigned char cp437FromUnicode(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<unsigned char>(ch);
  // The upper half follows no arithmetic rule, so it is searched; the first match wins.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (os2::gpi::unicodeFromCp437(static_cast<unsigned char>(byte)) == ch)
      return static_cast<unsigned char>(byte);
  }
  return 0;
}

bool strokeFromKeysym(unsigned long keysym, unsigned keycode, KeyModifiers modifiers, KeyStroke* stroke) {
  if (isModifier(keysym)) return false;
  // Key codes 8 to 263 become 0 to 255, so 38 gives 30; others give 0.
  unsigned char scan = static_cast<unsigned char>(keycode >= 8 && keycode < 264 ? keycode - 8 : 0);
  // A key of the key table (keys.cpp), else the character the key types.
  if (!strokeOfKeysym(keysym, modifiers, stroke)) {
    unsigned char ch = cp437FromUnicode(unicodeOf(keysym));
    if (!ch) return false;
    USHORT flags = USHORT(KC_CHAR | (modifiers.shift ? KC_SHIFT : 0) | (modifiers.ctrl ? KC_CTRL : 0) |
                          (modifiers.alt ? KC_ALT : 0));
    *stroke = {flags, ch, 0};
  }
  stroke->flags |= KC_SCANCODE;
  stroke->scan = scan;
  return true;
}

}  // namespace os2::drivers
