// Key names of the script: the function keys, alone and with Alt.
#include "os2/drivers/keys.h"

#include <gtest/gtest.h>

#include "os2/win.h"

namespace {

TEST(KeysTest, FunctionAndPageKeysByName) {
  struct Case {
    const char* name;
    bool known;
    USHORT flags, vk;
  };
  // A function key is counted up from VK_F1, so F4 is VK_F1 + 3 and F12 is VK_F1 + 11. Numbers
  // outside 1 to 12 are unknown, and case does not matter, as "f12" shows.
  const Case cases[] = {
      {"F1", true, KC_VIRTUALKEY, VK_F1},
      {"Alt+F4", true, KC_VIRTUALKEY | KC_ALT, VK_F1 + 3},
      {"f12", true, KC_VIRTUALKEY, VK_F1 + 11},
      {"PageDown", true, KC_VIRTUALKEY, VK_PAGEDOWN},
      {"PageUp", true, KC_VIRTUALKEY, VK_PAGEUP},
      {"F13", false, 0, 0},
      {"F0", false, 0, 0},
      {"Alt+Fx", false, 0, 0},
  };
  for (const Case& c : cases) {
    os2::drivers::KeyStroke key;
    ASSERT_EQ(os2::drivers::keyNamed(c.name, &key), c.known) << c.name;
    // For an unknown name only the false result counts; the contents of key are not looked at.
    if (!c.known) continue;
    EXPECT_EQ(key.flags, c.flags) << c.name;
    EXPECT_EQ(key.vk, c.vk) << c.name;
  }
}

}  // namespace
