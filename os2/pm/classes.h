// Window classes: the predefined controls and those a program registers.
#pragma once

#include <string>

#include "os2/pm/window.h"
#include "os2/win.h"

namespace os2::pm {

struct WindowClass {
  std::string name;     // readable: "frame", "button", or the registered name
  PCSZ atom = nullptr;  // the WC_ atom of a predefined class
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
  ClassTraits traits;
};

// The class that pszClass names (a WC_ value or a registered name); false if none.
bool findClass(PCSZ pszClass, WindowClass& out);

// The traits of a dialog: a frame whose procedure is the program's dialog procedure.
ClassTraits dialogTraits();

// The frame's procedure, which the default dialog procedure passes on to.
MRESULT frameWndProc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace os2::pm
