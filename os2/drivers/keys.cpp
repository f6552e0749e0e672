#include "os2/drivers/keys.h"

#include <strings.h>

#include <cstdlib>

#include "os2/win_keys.h"

namespace os2::drivers {

MPARAM KeyStroke::mp1() const { return MPFROMSH2CH(flags, 1, scan); }
MPARAM KeyStroke::mp2() const { return MPFROM2SHORT(ch, vk); }

KeyStroke characterKey(unsigned char ch) {
  if (ch == ' ') return {KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE};
  return {KC_CHAR, ch, 0};
}

namespace {

struct Named {
  const char* name;
  KeyStroke key;
};

const Named table[] = {
    {"Enter", {KC_CHAR | KC_VIRTUALKEY, '\r', VK_NEWLINE}},
    {"Esc", {KC_CHAR | KC_VIRTUALKEY, 0x1B, VK_ESC}},
    {"Tab", {KC_CHAR | KC_VIRTUALKEY, '\t', VK_TAB}},
    {"Shift+Tab", {KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB}},
    {"Space", {KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE}},
    {"Backspace", {KC_CHAR | KC_VIRTUALKEY, 8, VK_BACKSPACE}},
    {"Delete", {KC_VIRTUALKEY, 0, VK_DELETE}},
    {"Home", {KC_VIRTUALKEY, 0, VK_HOME}},
    {"End", {KC_VIRTUALKEY, 0, VK_END}},
    {"Left", {KC_VIRTUALKEY, 0, VK_LEFT}},
    {"Right", {KC_VIRTUALKEY, 0, VK_RIGHT}},
    {"Up", {KC_VIRTUALKEY, 0, VK_UP}},
    {"Down", {KC_VIRTUALKEY, 0, VK_DOWN}},
    {"PageUp", {KC_VIRTUALKEY, 0, VK_PAGEUP}},
    {"PageDown", {KC_VIRTUALKEY, 0, VK_PAGEDOWN}},
};

bool printable(USHORT ch) { return ch > 0x20 && ch < 0x7F; }

}  // namespace

std::string keyName(const KeyStroke& key) {
  if (key.flags & KC_KEYUP) return "";
  if (key.flags & KC_VIRTUALKEY) {
    for (const Named& n : table) {
      if (n.key.vk == key.vk && (n.key.flags & KC_SHIFT) == (key.flags & KC_SHIFT)) return n.name;
    }
    return "";
  }
  if (!(key.flags & KC_CHAR) || !printable(key.ch)) return "";
  std::string character(1, char(key.ch));
  return key.flags & KC_ALT ? "Alt+" + character : character;
}

bool keyNamed(const std::string& name, KeyStroke* key) {
  for (const Named& n : table) {
    if (strcasecmp(n.name, name.c_str()) == 0) {
      *key = n.key;
      return true;
    }
  }
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1)) {
      *key = {KC_VIRTUALKEY, 0, USHORT(VK_F1 + n - 1)};
      return true;
    }
  }
  if (name.size() > 4 && strncasecmp(name.c_str(), "Alt+", 4) == 0 && name.size() != 5) {
    if (!keyNamed(name.substr(4), key) || !(key->flags & KC_VIRTUALKEY)) return false;
    key->flags = USHORT((key->flags & ~KC_CHAR) | KC_ALT);
    key->ch = 0;
    return true;
  }
  if (name.size() == 1) {
    *key = characterKey(static_cast<unsigned char>(name[0]));
    return true;
  }
  if (name.size() == 5 && strncasecmp(name.c_str(), "Alt+", 4) == 0) {
    *key = {KC_CHAR | KC_ALT, static_cast<unsigned char>(name[4]), 0};
    return true;
  }
  return false;
}

}  // namespace os2::drivers
