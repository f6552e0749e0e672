// Window classes: the predefined controls and those a program registers.
#pragma once

#include <string>

#include "os2/pm/window.h"
#include "os2/win.h"

namespace os2::pm {

struct WindowClass {
  std::string name;  // readable: "frame", "button", or the registered name
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
  Kind kind = Kind::generic;
};

// The class that pszClass names (a WC_ value or a registered name); false if none.
bool findClass(PCSZ pszClass, WindowClass& out);

// Window procedures of the predefined classes.
MRESULT FrameWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT StaticWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ButtonWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EntryFieldWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ListBoxWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT ScrollBarWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT SliderWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT MenuWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT TitleBarWndProc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace os2::pm
