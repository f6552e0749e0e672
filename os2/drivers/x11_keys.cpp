#include "os2/drivers/x11_keys.h"

#include <X11/keysym.h>

#include "os2/gpi/codepage.h"
#include "os2/win_keys.h"

namespace os2::drivers {
namespace {

struct VirtualKey {
  unsigned long keysym;
  USHORT vk;
  USHORT ch;  // the character it also gives, 0 for none
};

constexpr VirtualKey kVirtualKeys[] = {
    {XK_Return, VK_NEWLINE, '\r'},  {XK_KP_Enter, VK_ENTER, '\r'},   {XK_Escape, VK_ESC, 0x1B},
    {XK_Tab, VK_TAB, '\t'},         {XK_ISO_Left_Tab, VK_BACKTAB, 0}, {XK_BackSpace, VK_BACKSPACE, 8},
    {XK_space, VK_SPACE, ' '},      {XK_Delete, VK_DELETE, 0},       {XK_KP_Delete, VK_DELETE, 0},
    {XK_Insert, VK_INSERT, 0},      {XK_KP_Insert, VK_INSERT, 0},    {XK_Home, VK_HOME, 0},
    {XK_KP_Home, VK_HOME, 0},       {XK_End, VK_END, 0},             {XK_KP_End, VK_END, 0},
    {XK_Left, VK_LEFT, 0},          {XK_KP_Left, VK_LEFT, 0},        {XK_Right, VK_RIGHT, 0},
    {XK_KP_Right, VK_RIGHT, 0},     {XK_Up, VK_UP, 0},               {XK_KP_Up, VK_UP, 0},
    {XK_Down, VK_DOWN, 0},          {XK_KP_Down, VK_DOWN, 0},        {XK_Prior, VK_PAGEUP, 0},
    {XK_KP_Prior, VK_PAGEUP, 0},    {XK_Next, VK_PAGEDOWN, 0},       {XK_KP_Next, VK_PAGEDOWN, 0},
    {XK_Pause, VK_BREAK, 0},
};

bool isModifier(unsigned long keysym) {
  return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
         keysym == XK_Mode_switch || keysym == XK_Num_Lock || keysym == XK_Scroll_Lock;
}

// The Unicode character a keysym types; 0 for none.
char32_t unicodeOf(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return char32_t(keysym);
  if ((keysym & 0xFF000000ul) == 0x01000000ul) return char32_t(keysym & 0x00FFFFFFul);
  if (keysym == XK_EuroSign) return U'\u20AC';
  return 0;
}

}  // namespace

unsigned char cp437FromUnicode(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<unsigned char>(ch);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (os2::gpi::unicodeFromCp437(static_cast<unsigned char>(byte)) == ch) return static_cast<unsigned char>(byte);
  }
  return 0;
}

bool strokeFromKeysym(unsigned long keysym, unsigned keycode, KeyModifiers modifiers, KeyStroke* stroke) {
  if (isModifier(keysym)) return false;
  USHORT flags = KC_SCANCODE;
  if (modifiers.shift) flags |= KC_SHIFT;
  if (modifiers.ctrl) flags |= KC_CTRL;
  if (modifiers.alt) flags |= KC_ALT;
  stroke->scan = static_cast<unsigned char>(keycode >= 8 && keycode < 264 ? keycode - 8 : 0);
  if (keysym == XK_Tab && modifiers.shift) keysym = XK_ISO_Left_Tab;
  if (keysym >= XK_F1 && keysym <= XK_F24) {
    *stroke = {USHORT(flags | KC_VIRTUALKEY), 0, USHORT(VK_F1 + (keysym - XK_F1)), stroke->scan};
    return true;
  }
  for (const VirtualKey& key : kVirtualKeys) {
    if (key.keysym != keysym) continue;
    USHORT both = USHORT(flags | KC_VIRTUALKEY | (key.ch ? KC_CHAR : 0));
    *stroke = {both, key.ch, key.vk, stroke->scan};
    return true;
  }
  unsigned char ch = cp437FromUnicode(unicodeOf(keysym));
  if (!ch) return false;
  *stroke = {USHORT(flags | KC_CHAR), ch, 0, stroke->scan};
  return true;
}

}  // namespace os2::drivers
