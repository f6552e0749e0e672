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

// What the window manager needs to know of a window's class. The class table
// (classes.cpp) gives it; every window carries its class's traits from its
// creation on, so no code compares class names.
// How much of its rectangle a window of the class paints: all of it can paint
// again alone; one that leaves pixels to what lies below cannot.
enum class Coverage {
  part,              // leaves some pixels as they were (a button's corners, a bitmap)
  whole,             // every pixel
  wholeUnlessBitmap  // every pixel but with SS_BITMAP, which may be smaller or transparent
};

struct ClassTraits {
  bool frameLike = false;  // a frame or a dialog: holds controls, the focus and a title
  bool showsText = false;  // a person sees its text: changes are reported to the driver
  bool takesFocus = true;  // false for a label, whose mnemonic hands on to what it labels
  Coverage paints = Coverage::part;
};

struct Window {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;  // HWND_DESKTOP or HWND_OBJECT for top-level windows
  HWND owner = NULLHANDLE;
  std::vector<HWND> children;  // z-order, topmost first
  std::string className;       // readable, for the driver: "frame", "dialog", "button", ...
  PCSZ classAtom = nullptr;    // the WC_ atom of a predefined class; nullptr for a registered one
  ClassTraits traits;
  PFNWP proc = nullptr;
  std::shared_ptr<MessageQueue> queue;  // the owning thread's queue
  ULONG tid = 0;
  ULONG style = 0;
  ULONG id = 0;
  std::string text;
  std::string font;                   // PP_FONTNAMESIZE, its own or its owner's; empty for the system font
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
  std::vector<unsigned char> words;   // window words: QWL_USER at 0, frame words after it
  std::map<LONG, PVOID> pointers;     // WinSetWindowPtr: addresses need more than a word
  std::vector<std::pair<ULONG, std::string>> items;  // a menu's items: ID and text
  std::vector<ULONG> disabledItems;                  // those of its items that cannot be chosen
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
  bool modal = false;               // inside its modal loop (WinProcessDlg)
  HWND focusBefore = NULLHANDLE;    // the focus when it was made, which its modal loop gives back
  HWND disabledOwner = NULLHANDLE;  // the owner its modal loop disabled, enabled again on dismissal
  ULONG result = 0;
};

// A frame or a dialog (a message box is a dialog).
inline bool isFrameLike(const Window& window) { return window.traits.frameLike; }

// Window words of every frame (QWL_USER and the frame words up to QWS_YMINIMIZE).
inline constexpr ULONG kFrameWords = 24;

}  // namespace os2::pm
