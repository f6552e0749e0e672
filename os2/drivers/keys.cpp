/*
 * Translates between key names in a script, X key symbols and the parameters of WM_CHAR, with one
 * constant table behind the three. Names and key symbols are looked up in the table and pass
 * through strokeOf, so a scripted key and a pressed one with the same modifiers get their flags by
 * the same rules. keyName goes the other way, from a stroke back to a name that keyNamed accepts.
 * Characters have no rows, apart from those a listed key gives, and are built directly. Nothing
 * here changes after start-up.
 */
#include "os2/drivers/keys.h"

#include <X11/keysym.h>
#include <strings.h>

#include "os2/win_keys.h"

namespace os2::drivers {
namespace {

struct Key {
  // Lookups by name or by virtual key stop at the first match, so the order of rows matters:
  // "Enter" gives VK_NEWLINE, while a stroke of VK_ENTER is still named "Enter".
  const char* name;      // the first row of a name is the key a script names
  USHORT vk;             // VK_*
  USHORT ch;             // the character it gives as well, 0 for none
  unsigned long keysym;  // the X key symbol
};

// Every key PM hears as a virtual key. Shift and Tab give VK_BACKTAB, as
// PM's keyboard does.
constexpr Key kKeys[] = {
    {"Enter", VK_NEWLINE, '\r', XK_Return},
    {"Enter", VK_ENTER, '\r', XK_KP_Enter},
    {"Esc", VK_ESC, 0x1B, XK_Escape},
    {"Tab", VK_TAB, '\t', XK_Tab},
    {"Tab", VK_BACKTAB, 0, XK_ISO_Left_Tab},
    {"Space", VK_SPACE, ' ', XK_space},
    {"Backspace", VK_BACKSPACE, 8, XK_BackSpace},
    {"Insert", VK_INSERT, 0, XK_Insert},
    {"Insert", VK_INSERT, 0, XK_KP_Insert},
    {"Delete", VK_DELETE, 0, XK_Delete},
    {"Delete", VK_DELETE, 0, XK_KP_Delete},
    {"Home", VK_HOME, 0, XK_Home},
    {"Home", VK_HOME, 0, XK_KP_Home},
    {"End", VK_END, 0, XK_End},
    {"End", VK_END, 0, XK_KP_End},
    {"Left", VK_LEFT, 0, XK_Left},
    {"Left", VK_LEFT, 0, XK_KP_Left},
    {"Right", VK_RIGHT, 0, XK_Right},
    {"Right", VK_RIGHT, 0, XK_KP_Right},
    {"Up", VK_UP, 0, XK_Up},
    {"Up", VK_UP, 0, XK_KP_Up},
    {"Down", VK_DOWN, 0, XK_Down},
    {"Down", VK_DOWN, 0, XK_KP_Down},
    {"PageUp", VK_PAGEUP, 0, XK_Prior},
    {"PageUp", VK_PAGEUP, 0, XK_KP_Prior},
    {"PageDown", VK_PAGEDOWN, 0, XK_Next},
    {"PageDown", VK_PAGEDOWN, 0, XK_KP_Next},
    {"Break", VK_BREAK, 0, XK_Pause},
    {"F1", VK_F1 + 0, 0, XK_F1},
    {"F2", VK_F1 + 1, 0, XK_F2},
    {"F3", VK_F1 + 2, 0, XK_F3},
    {"F4", VK_F1 + 3, 0, XK_F4},
    {"F5", VK_F1 + 4, 0, XK_F5},
    {"F6", VK_F1 + 5, 0, XK_F6},
    {"F7", VK_F1 + 6, 0, XK_F7},
    {"F8", VK_F1 + 7, 0, XK_F8},
    {"F9", VK_F1 + 8, 0, XK_F9},
    {"F10", VK_F1 + 9, 0, XK_F10},
    {"F11", VK_F1 + 10, 0, XK_F11},
    {"F12", VK_F1 + 11, 0, XK_F12},
    {"F13", VK_F1 + 12, 0, XK_F13},
    {"F14", VK_F1 + 13, 0, XK_F14},
    {"F15", VK_F1 + 14, 0, XK_F15},
    {"F16", VK_F1 + 15, 0, XK_F16},
    {"F17", VK_F1 + 16, 0, XK_F17},
    {"F18", VK_F1 + 17, 0, XK_F18},
    {"F19", VK_F1 + 18, 0, XK_F19},
    {"F20", VK_F1 + 19, 0, XK_F20},
    {"F21", VK_F1 + 20, 0, XK_F21},
    {"F22", VK_F1 + 21, 0, XK_F22},
    {"F23", VK_F1 + 22, 0, XK_F23},
    {"F24", VK_F1 + 23, 0, XK_F24},
};

constexpr struct {
  const char* prefix;
  USHORT flag;
} kModifiers[] = {{"Shift+", KC_SHIFT}, {"Ctrl+", KC_CTRL}, {"Alt+", KC_ALT}};

// 0x21 to 0x7E; the space is left out because it goes by the name "Space".
bool printable(USHORT ch) { return ch > 0x20 && ch < 0x7F; }

USHORT flagsOf(KeyModifiers m) {
  return USHORT((m.shift ? KC_SHIFT : 0) | (m.ctrl ? KC_CTRL : 0) | (m.alt ? KC_ALT : 0));
}

// A virtual key with modifiers: Shift+Tab is the back tab, and a key held
// with Ctrl or Alt gives no character.
KeyStroke strokeOf(const Key& key, USHORT modifiers) {
  // Shift+Tab becomes VK_BACKTAB without a character; Ctrl+Enter keeps its virtual key but loses
  // '\r', and KC_CHAR with it.
  USHORT vk = key.vk == VK_TAB && (modifiers & KC_SHIFT) ? USHORT(VK_BACKTAB) : key.vk;
  USHORT ch = vk == VK_BACKTAB || (modifiers & (KC_CTRL | KC_ALT)) ? 0 : key.ch;
  return {USHORT(KC_VIRTUALKEY | modifiers | (ch ? KC_CHAR : 0)), ch, vk};
}

// The fallback is the first row, so pass a virtual key the table holds.
const Key& keyOf(USHORT vk) {
  for (const Key& k : kKeys) {
    if (k.vk == vk) return k;
  }
  return kKeys[0];
}

}  // namespace

// The 1 is the repeat count: a stroke stands for one press.
MPARAM KeyStroke::mp1() const { return MPFROMSH2CH(flags, 1, scan); }
MPARAM KeyStroke::mp2() const { return MPFROM2SHORT(ch, vk); }

KeyStroke characterKey(unsigned char ch) {
  // The space goes through the table, so that it carries VK_SPACE as well as its character; other
  // characters have no virtual key.
  if (ch == ' ') return strokeOf(keyOf(VK_SPACE), 0);
  return {KC_CHAR, ch, 0};
}

KeyStroke loneAlt() { return {KC_VIRTUALKEY | KC_KEYUP | KC_LONEKEY, 0, VK_ALT}; }

std::string keyName(const KeyStroke& key) {
  if (key.flags & KC_KEYUP) return (key.flags & KC_LONEKEY) && key.vk == VK_ALT ? "Alt" : "";
  std::string base;
  USHORT shown = key.flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  if (key.flags & KC_VIRTUALKEY) {
    for (const Key& k : kKeys) {
      if (k.vk == key.vk) {
        base = k.name;
        break;
      }
    }
    // A back tab may come without KC_SHIFT, but its row is named "Tab"; adding the prefix gives
    // "Shift+Tab", which keyNamed turns back into VK_BACKTAB.
    if (key.vk == VK_BACKTAB) shown |= KC_SHIFT;
  } else if ((key.flags & KC_CHAR) && printable(key.ch)) {
    base = std::string(1, char(key.ch));
    shown &= USHORT(~KC_SHIFT);  // the character's case says it
  }
  if (base.empty()) return "";
  std::string name;
  for (const auto& m : kModifiers) {
    if (shown & m.flag) name += m.prefix;
  }
  return name + base;
}

bool keyNamed(const std::string& name, KeyStroke* key) {
  if (strcasecmp(name.c_str(), "Alt") == 0) {
    *key = loneAlt();
    return true;
  }
  USHORT modifiers = 0;
  size_t at = 0;
  // Passes repeat until one finds no prefix, which allows any order: "Alt+Shift+F4" takes Alt+ in
  // the first pass, Shift+ in the second, and leaves "F4".
  for (bool more = true; more;) {
    more = false;
    for (const auto& m : kModifiers) {
      size_t length = std::char_traits<char>::length(m.prefix);
      // Something must remain after the prefix, so "Ctrl++" is Ctrl with the plus sign. A repeated
      // modifier is not taken twice: "Ctrl+Ctrl+a" leaves "Ctrl+a", which names no key.
      if (name.size() > at + length && strncasecmp(name.c_str() + at, m.prefix, length) == 0 &&
          !(modifiers & m.flag)) {
        modifiers |= m.flag;
        at += length;
        more = true;
      }
    }
  }
  std::string base = name.substr(at);
  for (const Key& k : kKeys) {
    if (strcasecmp(k.name, base.c_str()) == 0) {
      *key = strokeOf(k, modifiers);
      return true;
    }
  }
  if (base.size() != 1 || (modifiers & KC_SHIFT)) return false;
  *key = characterKey(static_cast<unsigned char>(base[0]));
  // Ctrl+a keeps 'a' as its character and has no virtual key, unlike a table key, which drops its
  // character here.
  if (modifiers) *key = {USHORT(KC_CHAR | modifiers), static_cast<unsigned char>(base[0]), 0};
  return true;
}

bool strokeOfKeysym(unsigned long keysym, KeyModifiers modifiers, KeyStroke* key) {
  for (const Key& k : kKeys) {
    if (k.keysym == keysym) {
      *key = strokeOf(k, flagsOf(modifiers));
      return true;
    }
  }
  // Letters and digits end here with *key untouched; the caller has to make their strokes.
  return false;
}

}  // namespace os2::drivers
