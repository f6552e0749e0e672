// Key names of the script: each names one stroke and the stroke gives the
// name back, with the modifiers in any order; names the table lacks fail.
#include "os2/drivers/keys.h"

#include <gtest/gtest.h>

#include "os2/win.h"

namespace {

using os2::drivers::KeyStroke;

TEST(KeysTest, ANameGivesAStrokeThatGivesTheNameBack) {
  struct Case {
    const char* name;
    const char* canonical;  // as keyName writes it
    USHORT flags, ch, vk;
  };
  const Case cases[] = {
      {"F1", "F1", KC_VIRTUALKEY, 0, VK_F1},
      {"f12", "F12", KC_VIRTUALKEY, 0, VK_F1 + 11},
      {"F24", "F24", KC_VIRTUALKEY, 0, VK_F1 + 23},
      {"Alt+F4", "Alt+F4", KC_VIRTUALKEY | KC_ALT, 0, VK_F1 + 3},
      {"Alt+F9", "Alt+F9", KC_VIRTUALKEY | KC_ALT, 0, VK_F1 + 8},
      {"End", "End", KC_VIRTUALKEY, 0, VK_END},
      {"Shift+End", "Shift+End", KC_VIRTUALKEY | KC_SHIFT, 0, VK_END},
      {"alt+ctrl+shift+Home", "Shift+Ctrl+Alt+Home", KC_VIRTUALKEY | KC_SHIFT | KC_CTRL | KC_ALT, 0, VK_HOME},
      {"Enter", "Enter", KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE},
      {"Alt+Enter", "Alt+Enter", KC_VIRTUALKEY | KC_ALT, 0, VK_NEWLINE},  // held with Alt: no character
      {"Shift+Tab", "Shift+Tab", KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
      {"Space", "Space", KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE},
      {"Alt+Space", "Alt+Space", KC_VIRTUALKEY | KC_ALT, 0, VK_SPACE},
      {"Insert", "Insert", KC_VIRTUALKEY, 0, VK_INSERT},
      {"PageDown", "PageDown", KC_VIRTUALKEY, 0, VK_PAGEDOWN},
      {"Break", "Break", KC_VIRTUALKEY, 0, VK_BREAK},
      {"x", "x", KC_CHAR, 'x', 0},
      {"#", "#", KC_CHAR, '#', 0},
      {"Alt+a", "Alt+a", KC_CHAR | KC_ALT, 'a', 0},
      {"Ctrl+c", "Ctrl+c", KC_CHAR | KC_CTRL, 'c', 0},
      {"alt", "Alt", KC_VIRTUALKEY | KC_KEYUP | KC_LONEKEY, 0,
       VK_ALT},  // alone: released with nothing between
  };
  for (const Case& c : cases) {
    KeyStroke key;
    ASSERT_TRUE(os2::drivers::keyNamed(c.name, &key)) << c.name;
    EXPECT_EQ(key.flags, c.flags) << c.name;
    EXPECT_EQ(key.ch, c.ch) << c.name;
    EXPECT_EQ(key.vk, c.vk) << c.name;
    EXPECT_EQ(os2::drivers::keyName(key), c.canonical) << c.name;
  }
}

TEST(KeysTest, NamesTheTableLacksAndStrokesWithoutANameFail) {
  for (const char* name : {"F25", "F0", "Alt+Fx", "Alt+", "Shift+", "Shift+a", "Hyper+x", "Alt+xy", ""}) {
    KeyStroke key;
    EXPECT_FALSE(os2::drivers::keyNamed(name, &key)) << name;
  }
  const KeyStroke unnamed[] = {
      {KC_CHAR | KC_KEYUP, 'q', 0},  // a release
      {KC_CHAR, 0x81, 0},            // not ASCII: a script cannot type it as a key
      {KC_VIRTUALKEY, 0, VK_SHIFT},  // a modifier alone: not in the table
  };
  for (const KeyStroke& key : unnamed) EXPECT_EQ(os2::drivers::keyName(key), "") << key.ch << " " << key.vk;
  // A character's case says its Shift.
  EXPECT_EQ(os2::drivers::keyName({KC_CHAR | KC_SHIFT, 'A', 0}), "A");
}

}  // namespace
