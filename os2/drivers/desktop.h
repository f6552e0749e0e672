// The window manager as a driver sees it: a snapshot of the window tree to
// look at, and a way to hand it input. The window manager implements this and
// attaches it to the driver; the driver never reaches the window manager
// otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "os2/os2def.h"

namespace os2::drivers {

struct MenuItemInfo {
  ULONG id = 0;
  std::string text;  // mnemonic tildes kept; a pop-up's item has its key after a tab: "~Close\tAlt+F4"
  RECTL rect{};      // where it shows, in the menu's coordinates
  bool enabled = true;
};

struct WindowInfo {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;  // NULLHANDLE for a window whose parent is the desktop
  HWND owner = NULLHANDLE;
  int depth = 0;           // 0 for a child of the desktop
  ULONG id = 0;            // QWS_ID: a dialog's template ID, a control's ID
  std::string className;   // "frame", "dialog", "messagebox", "button", "entryfield", "static", ...
  bool frameLike = false;  // a frame or a dialog; a message box is not (its class is "messagebox")
  std::string text;        // the window text (a frame's title), mnemonic tildes kept
  ULONG style = 0;
  bool visible = false;  // this window and all its ancestors are shown
  bool enabled = false;
  bool focused = false;             // holds the input focus
  RECTL rect{};                     // in screen coordinates, origin lower left
  std::vector<MenuItemInfo> items;  // a menu's items
};

// An object's icon as a person sees it: on the desktop or in a window.
struct IconInfo {
  HWND window = NULLHANDLE;  // the window that shows it; NULLHANDLE for the desktop itself
  std::string title;
  RECTL rect{};  // the icon and its title, in screen coordinates
};

// What a host's task bar shows of the program: the title of the frame on
// the desktop that the active window belongs to, and that frame's icon (an
// HPOINTER; 0 for none), so a driver can tell when either changes.
struct FrameLook {
  std::string title;
  ULONG icon = 0;
  bool operator==(const FrameLook&) const = default;
};

// An icon's picture: `size` pixels a side, ARGB (alpha 0 where the screen
// shows through), top row first.
struct IconPicture {
  ULONG size = 0;
  std::vector<uint32_t> argb;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Every window, parents before their children, desktop children in z-order
  // from the top.
  virtual std::vector<WindowInfo> windows() = 0;

  // Queues one input message for the thread that owns hwnd, as if it came
  // from the keyboard or mouse, and waits up to `timeout` until that thread
  // has handled it. WM_CHAR given to a frame or dialog goes to the window in
  // it that holds the focus. False when hwnd is gone or the time ran out.
  // HWND_DESKTOP is the desktop itself, in screen coordinates.
  virtual bool deliver(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::chrono::milliseconds timeout) = 0;

  // The icons of the desktop's objects: on the desktop, then in open windows.
  virtual std::vector<IconInfo> icons() { return {}; }

  // The deepest shown window at a point of the screen (origin lower left),
  // with the point in that window's coordinates in *local; NULLHANDLE on the
  // bare desktop. Mouse input given to NULLHANDLE, at screen coordinates,
  // reaches a window that has captured the mouse, else the desktop itself.
  virtual HWND windowAt(POINTL point, POINTL* local) = 0;
  // The frame or dialog a person works in: the innermost one that holds the
  // focus, else the active frame; NULLHANDLE when there is none.
  virtual HWND activeWindow() = 0;
  // The look of the active top-level frame (the owner's where the active
  // window is a box or dialog that a frame owns); empty when none.
  virtual FrameLook activeFrameLook() { return {}; }
  // The picture of an icon of FrameLook, as near `size` as it has; empty
  // when it names none.
  virtual IconPicture iconPicture(ULONG /*icon*/, ULONG /*size*/) { return {}; }
  // The screen's window gained or lost the host's keyboard focus.
  virtual void screenFocus(bool /*focused*/) {}
  // Waits up to `timeout` until no window waits to be painted and none is
  // being painted, then calls `then` while no painting can begin, so that
  // what it reads of the screen is a settled picture. False (and `then` not
  // called) when the time ran out.
  virtual bool whenSettled(std::chrono::milliseconds timeout, const std::function<void()>& then) = 0;

  // A count that grows whenever the window tree may have changed, and a wait
  // until it is other than `seen` or the deadline has come: who waits for a
  // window is woken by the change, not by a clock.
  virtual unsigned long changes() = 0;
  virtual void waitForChange(unsigned long seen, std::chrono::steady_clock::time_point deadline) = 0;
};

}  // namespace os2::drivers
