// Creating and destroying windows, and the helpers the controls share.
#pragma once

#include <string>

#include "os2/pm/window.h"
#include "os2/win.h"

namespace os2::pm {

struct CreateParams {
  HWND parent = HWND_DESKTOP;
  PCSZ pszClass = nullptr;
  std::string text;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  HWND owner = NULLHANDLE;
  HWND behind = HWND_TOP;
  ULONG id = 0;
  PVOID ctlData = nullptr;
  PVOID presParams = nullptr;
  PFNWP dlgProc = nullptr;  // a dialog: the frame runs this procedure
  ULONG frameFlags = 0;
  std::string font;  // "points.Face"; empty for the system font
};

// Creates the window and sends it WM_CREATE; NULLHANDLE with the error set.
HWND createWindow(const CreateParams& params);
void destroyWindowsOfThread(ULONG tid);

// Copies of window fields, read under the lock; false for a stale handle.
bool snapshotWindow(HWND hwnd, Window& out);
std::string windowText(HWND hwnd);
// Where the window's lower-left corner is on the screen; 0, 0 for a stale handle.
POINTL screenOriginOf(HWND hwnd);
// The window's "points.Face" font; empty for the system font.
std::string windowFont(HWND hwnd);
// The control data, created on first use; only on the window's thread.
template <class T>
T* controlData(HWND hwnd);
std::shared_ptr<ControlData> controlDataOf(HWND hwnd);
void setControlData(HWND hwnd, std::shared_ptr<ControlData> data);

// The frame or dialog that holds hwnd (hwnd itself for one), or NULLHANDLE.
HWND frameOf(HWND hwnd);
// Reports a shown frame to the driver the first time it is visible.
void reportIfShown(HWND hwnd);
// Sets the window text; `announce` reports a visible change to the driver.
bool setText(HWND hwnd, const std::string& text, bool announce);

template <class T>
T* controlData(HWND hwnd) {
  auto data = controlDataOf(hwnd);
  if (!data) {
    data = std::make_shared<T>();
    setControlData(hwnd, data);
  }
  return static_cast<T*>(data.get());
}

}  // namespace os2::pm
