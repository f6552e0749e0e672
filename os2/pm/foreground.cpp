/*
 * Answers a switch request from the task list by reporting it to the display, asking a minimised
 * window to restore itself, then raising and activating it.
 */
#include "os2/pm/foreground.h"

#include <mutex>

#include "os2/pm/display.h"
#include "os2/pm/windows.h"
#include "os2/tasklist/switch_listener.h"

namespace os2::pm {

void listenForSwitchRequests() {
  static std::once_flag once;
  std::call_once(once, [] {
    os2::tasklist::setSwitchRequestHandler([](HSWITCH, HWND hwnd) {
      if (!WinIsWindow(NULLHANDLE, hwnd)) return;
      report(os2::drivers::Event::Kind::foreground, windowText(hwnd));
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) {
        // Posted, so this handler doesn't wait for the restore to finish.
        WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      }
      WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    });
  });
}

}  // namespace os2::pm
