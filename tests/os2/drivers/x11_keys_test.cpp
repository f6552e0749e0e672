// X key symbols as the WM_CHAR a PM program hears.
#include "os2/drivers/x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "os2/win.h"

namespace {

using os2::drivers::KeyModifiers;
using os2::drivers::KeyStroke;

// These tests turn X key symbols into PM key strokes and check each part of the result: flags,
// character, virtual key and scan code. They also compare such a stroke with the one a script's
// key name gives, so that recording and replay agree. Symbols that have no code page 437
// character, and modifiers pressed alone, must be refused. The character table behind this is
// tested directly at the end.
struct KeyCase {
  const char* what;
  unsigned long keysym;
  KeyModifiers modifiers;
  USHORT flags;  // without KC_SCANCODE
  USHORT ch;
  USHORT vk;
};

// The three values stand for Shift, Ctrl and Alt, in that order.
constexpr KeyModifiers kNone{}, kShift{true, false, false}, kAlt{false, false, true};

TEST(X11Keys, CharactersBecomeCodePage437WithTheirModifiers) {
  // A key symbol of the form 0x01000000 plus a code point stands for that Unicode character, so
  // 0x010003C0 is U+03C0. Characters come out in code page 437, where pi is 0xE3 and u umlaut is
  // 0x81.
  const KeyCase cases[] = {
      {"a letter", XK_a, kNone, KC_CHAR, 'a', 0},
      {"a shifted letter", XK_A, kShift, KC_CHAR | KC_SHIFT, 'A', 0},
      {"Alt and a letter, for a mnemonic", XK_i, kAlt, KC_CHAR | KC_ALT, 'i', 0},
      {"a backslash", XK_backslash, kNone, KC_CHAR, '\\', 0},
      {"Latin-1 to code page 437", XK_udiaeresis, kNone, KC_CHAR, 0x81, 0},
      {"a Unicode key symbol", 0x010003C0ul /* pi */, kNone, KC_CHAR, 0xE3, 0},
  };
  for (const KeyCase& c : cases) {
    KeyStroke stroke;
    ASSERT_TRUE(os2::drivers::strokeFromKeysym(c.keysym, 38, c.modifiers, &stroke)) << c.what;
    EXPECT_EQ(stroke.flags, c.flags | KC_SCANCODE) << c.what;
    EXPECT_EQ(stroke.ch, c.ch) << c.what;
    EXPECT_EQ(stroke.vk, c.vk) << c.what;
    EXPECT_EQ(stroke.scan, 30) << c.what;  // X key code 38 is the A key, scan code 30
    // The first message parameter packs the flags into its low word and the scan code into its
    // highest byte, as WM_CHAR expects.
    EXPECT_EQ(SHORT1FROMMP(stroke.mp1()), c.flags | KC_SCANCODE) << c.what;
    EXPECT_EQ(CHAR4FROMMP(stroke.mp1()), 30) << c.what;
  }
}

// What a person presses on the X keyboard is the stroke a script names, so
// a recording of it replays the same keys.
TEST(X11Keys, AKeyPressedIsTheStrokeItsScriptNameGives) {
  constexpr KeyModifiers kCtrlAlt{false, true, true};
  // Several symbols may share one name: X reports Shift with Tab as XK_ISO_Left_Tab on many
  // keyboards, and both symbols must be recorded as Shift+Tab.
  const struct {
    unsigned long keysym;
    KeyModifiers modifiers;
    const char* name;
  } cases[] = {
      {XK_Return, kNone, "Enter"},   {XK_KP_Enter, kNone, "Enter"},
      {XK_Tab, kShift, "Shift+Tab"}, {XK_ISO_Left_Tab, kShift, "Shift+Tab"},
      {XK_End, kShift, "Shift+End"}, {XK_KP_End, kNone, "End"},
      {XK_F5, kAlt, "Alt+F5"},       {XK_F9, kAlt, "Alt+F9"},
      {XK_F24, kNone, "F24"},        {XK_Return, kAlt, "Alt+Enter"},
      {XK_space, kAlt, "Alt+Space"}, {XK_Delete, kCtrlAlt, "Ctrl+Alt+Delete"},
      {XK_Pause, kNone, "Break"},    {XK_a, kAlt, "Alt+a"},
      {XK_Prior, kNone, "PageUp"},
  };
  for (const auto& c : cases) {
    KeyStroke pressed, named;
    ASSERT_TRUE(os2::drivers::strokeFromKeysym(c.keysym, 38, c.modifiers, &pressed)) << c.name;
    ASSERT_TRUE(os2::drivers::keyNamed(c.name, &named)) << c.name;
    // This is the way back, from stroke to name, which a recording needs; it is checked for the
    // keypad's Enter too, before the loop skips the rest.
    EXPECT_EQ(os2::drivers::keyName(pressed), c.name);
    if (c.keysym == XK_KP_Enter) continue;  // the keypad's own Enter, which a script names as Enter
    // A stroke made from a name comes from no physical key, so the scan code flag is masked out
    // before comparing.
    EXPECT_EQ(pressed.flags & ~KC_SCANCODE, named.flags) << c.name;
    EXPECT_EQ(pressed.ch, named.ch) << c.name;
    EXPECT_EQ(pressed.vk, named.vk) << c.name;
  }
}

TEST(X11Keys, KeysWithoutACodePage437CharacterAndLoneModifiersAreDropped) {
  // The list mixes characters outside code page 437, among them a Chinese one (U+4E2D), with
  // modifier keys and the symbol X uses for no symbol.
  const unsigned long dropped[] = {XK_EuroSign,  0x01000152ul /* OE ligature */,
                                   0x01004E2Dul, XK_Shift_L,
                                   XK_Control_R, XK_Alt_L,
                                   XK_Caps_Lock, XK_ISO_Level3_Shift,
                                   XK_VoidSymbol};
  for (unsigned long keysym : dropped) {
    KeyStroke stroke;
    EXPECT_FALSE(os2::drivers::strokeFromKeysym(keysym, 10, kNone, &stroke)) << std::hex << keysym;
  }
}

TEST(X11Keys, CodePage437HasItsOwnCharactersOnly) {
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'A'), 'A');
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u00E9'), 0x82);  // e acute
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u2592'), 0xB1);  // a shade
  // Zero means that there is no such character. Control codes such as newline and DEL give it as
  // well, so they are not passed on as characters.
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\u00C3'), 0);     // A tilde is not in it
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\x7F'), 0);
  EXPECT_EQ(os2::drivers::cp437FromUnicode(U'\n'), 0);
}

}  // namespace
