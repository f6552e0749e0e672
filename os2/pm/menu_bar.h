// The keyboard's way to a frame's menu bar.
#pragma once

#include "os2/win.h"

namespace os2::pm {

// F10, or Alt pressed and released alone, takes the keyboard to the menu bar
// of the nearest enabled frame from `frame` outwards that has one (its first
// item selected); Alt with a letter chooses the item of that menu bar whose
// mnemonic it is. False for any other key, or when no such menu bar is there.
bool menuBarKey(HWND frame, MPARAM mp1, MPARAM mp2);

}  // namespace os2::pm
