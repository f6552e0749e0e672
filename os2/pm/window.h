// A window as the window manager keeps it. Every field is guarded by the tree
// lock (see tree.h); a window procedure never runs while that lock is held.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os2/win.h"

namespace os2::pm {

class MessageQueue;

// Per-class state of a control, owned by its window and touched only on the
// window's own thread.
struct ControlData {
  virtual ~ControlData() = default;
};

enum class Kind { generic, frame, control };

struct Window {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;  // HWND_DESKTOP or HWND_OBJECT for top-level windows
  HWND owner = NULLHANDLE;
  std::vector<HWND> children;  // z-order, topmost first
  std::string className;
  PFNWP proc = nullptr;
  std::shared_ptr<MessageQueue> queue;  // the owning thread's queue
  ULONG tid = 0;
  ULONG style = 0;
  ULONG id = 0;
  std::string text;
  std::string font;                   // PP_FONTNAMESIZE, inherited from the dialog; empty for the system font
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
  std::vector<unsigned char> words;   // window words: QWL_USER at 0, frame words after it
  std::map<LONG, PVOID> pointers;     // WinSetWindowPtr: addresses need more than a word
  std::vector<std::pair<ULONG, std::string>> items;  // a menu's items: ID and text
  std::shared_ptr<ControlData> data;
  bool destroying = false;

  // Frames and dialogs.
  ULONG frameFlags = 0;  // FCF_*
  HPOINTER icon = NULLHANDLE;
  HWND focus = NULLHANDLE;  // the child that last held the focus
  bool shownOnce = false;   // reported to the driver as shown
  bool messageBox = false;

  // Dialogs.
  PFNWP dlgProc = nullptr;
  bool dialog = false;
  bool dismissed = false;
  HWND disabledOwner = NULLHANDLE;  // the owner its modal loop disabled, enabled again on dismissal
  ULONG result = 0;
};

// Window words of every frame (QWL_USER and the frame words up to QWS_YMINIMIZE).
inline constexpr ULONG kFrameWords = 24;

}  // namespace os2::pm
