// X key symbols as the WM_CHAR a PM program hears.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "os2/drivers/x11_keys.h"
#include "os2/win.h"

namespace {

using os2::drivers::KeyModifiers;
using os2::drivers::KeyStroke;

// Translates X key symbols to PM key strokes and checks the flags, character, virtual key and scan
// code of each. One table lists keys that must give a stroke, another those that must be dropped,
// and a last test checks the code page 437 lookup by itself. The expected flags are written
// without KC_SCANCODE, which the loop adds, since each accepted key carries a scan code.
struct KeyCase {
  const char* what;
  unsigned long keysym;
  KeyModifiers modifiers;
  USHORT flags;  // without KC_SCANCODE
  USHORT ch;
  USHORT vk;
};

// Shift is the first of the three flags and Alt the last.
constexpr KeyModifiers kNone{}, kShift{true, false, false}, kAlt{false, false, true};

TEST(X11Keys, KeysBecomeFlagsVirtualKeysAndCodePage437Characters) {
  // A plain character has no virtual key, a cursor or function key has no character, and keys such
  // as Enter and Space have both. With Shift, Tab loses its character and becomes VK_BACKTAB. Key
  // symbols from 0x01000000 up hold a Unicode value in their low bits: 0x010003C0 is U+03C0, which
  // is 0xE3 in code page 437. Function keys count from VK_F1, so F4 is VK_F1 + 3.
  const KeyCase cases[] = {
      {"a letter", XK_a, kNone, KC_CHAR, 'a', 0},
      {"a shifted letter", XK_A, kShift, KC_CHAR | KC_SHIFT, 'A', 0},
      {"Alt and a letter, for a mnemonic", XK_i, kAlt, KC_CHAR | KC_ALT, 'i', 0},
      {"a backslash", XK_backslash, kNone, KC_CHAR, '\\', 0},
      {"Latin-1 to code page 437", XK_udiaeresis, kNone, KC_CHAR, 0x81, 0},
      {"a Unicode key symbol", 0x010003C0ul /* pi */, kNone, KC_CHAR, 0xE3, 0},
      {"Enter", XK_Return, kNone, KC_CHAR | KC_VIRTUALKEY, '\r', VK_NEWLINE},
      {"Enter of the keypad", XK_KP_Enter, kNone, KC_CHAR | KC_VIRTUALKEY, '\r', VK_ENTER},
      {"Esc", XK_Escape, kNone, KC_CHAR | KC_VIRTUALKEY, 0x1B, VK_ESC},
      {"Tab", XK_Tab, kNone, KC_CHAR | KC_VIRTUALKEY, '\t', VK_TAB},
      {"Shift+Tab", XK_ISO_Left_Tab, kShift, KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
      {"Shift+Tab where the map keeps Tab", XK_Tab, kShift, KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
      {"Space", XK_space, kNone, KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE},
      {"Backspace", XK_BackSpace, kNone, KC_CHAR | KC_VIRTUALKEY, 8, VK_BACKSPACE},
      {"Delete", XK_Delete, kNone, KC_VIRTUALKEY, 0, VK_DELETE},
      {"Left of the keypad", XK_KP_Left, kNone, KC_VIRTUALKEY, 0, VK_LEFT},
      {"Page Down", XK_Next, kNone, KC_VIRTUALKEY, 0, VK_PAGEDOWN},
      {"Alt+F4", XK_F4, kAlt, KC_VIRTUALKEY | KC_ALT, 0, VK_F1 + 3},
      {"F12", XK_F12, kNone, KC_VIRTUALKEY, 0, VK_F1 + 11},
  };
  for (const KeyCase& c : cases) {
    KeyStroke stroke;
    // The key code stays the same for all cases because only the scan code depends on it. The
    // usual X key code is the scan code plus 8, so 38 gives 30.
    ASSERT_TRUE(os2::drivers::strokeFromKeysym(c.keysym, 38, c.modifiers, &stroke)) << c.what;
    EXPECT_EQ(stroke.flags, c.flags | KC_SCANCODE) << c.what;
    EXPECT_EQ(stroke.ch, c.ch) << c.what;
    EXPECT_EQ(stroke.vk, c.vk) << c.what;
    EXPECT_EQ(stroke.scan, 30) << c.what;  // X key code 38 is the A key, scan code 30
    // The packed message parameter must agree with the separate fields: the flags are its low 16
    // bits and the scan code its highest byte.
    EXPECT_EQ(SHORT1FROMMP(stroke.mp1()), c.flags | KC_SCANCODE) << c.what;
    EXPECT_EQ(CHAR4FROMMP(stroke.mp1()), 30) << c.what;
  }
}

TEST(X11Keys, KeysWithoutACodePage437CharacterAndLoneModifiersAreDropped) {
  // The first three are characters that code page 437 does not have; the others are modifier keys
  // pressed alone and the symbol that stands for no key.
  const unsigned long dropped[] = {XK_EuroSign,  0x01000152ul /* OE ligature */, 0x01004E2Dul, XK_Shift_L,
                                   XK_Control_R, XK_Alt_L, XK_Caps_Lock, XK_ISO_Level3_Shift, XK_VoidSymbol};
  for (unsigned long keysym : dropped) {
    KeyStroke stroke;
    EXPECT_FALSE(os2::drivers::strokeFromKeysym(keysym, 10, kNone, &stroke)) << std::hex << keysym;
  }
}

// The lookup gives 0 for a character it does not have. Delete and newline count as such, although
// they are valid ASCII.
TEST(X11Keys, CodePage437HasItsOwnCharactersOnly) {
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'A'), 'A');
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u00E9'), 0x82);  // e acute
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u2592'), 0xB1);  // a shade
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u00C3'), 0);     // A tilde is not in it
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\x7F'), 0);
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\n'), 0);
}

}  // namespace
