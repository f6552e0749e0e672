// The system menu of a frame: Restore, Move, Size, Minimize, Maximize, Close
// and Window list, each offered as far as the frame's flags and state allow.
#include "os2/pm/display.h"
#include "os2/pm/frame.h"
#include "os2/pm/frame_metrics.h"
#include "os2/pm/menu_popup.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

namespace os2::pm {

void openSystemMenu(HWND frame) {
  ULONG frameFlags = 0, style = 0;
  LONG cy = 0;
  {
    Locked tree;
    Window* window = tree->find(frame);
    if (!window || !(window->frameFlags & FCF_SYSMENU)) return;
    frameFlags = window->frameFlags;
    style = window->style;
    cy = window->cy;
  }
  bool minimized = style & WS_MINIMIZED;
  bool maximized = style & WS_MAXIMIZED;
  bool movable = (frameFlags & FCF_TITLEBAR) && frameMovable(frame);
  bool sizable = (style & FS_SIZEBORDER) || (frameFlags & FCF_SIZEBORDER);
  const std::vector<PopupItem> items = {
      {SC_RESTORE, "~Restore\tAlt+F5", minimized || maximized},
      {SC_MOVE, "~Move\tAlt+F7", movable && !minimized},
      {SC_SIZE, "~Size\tAlt+F8", sizable && !minimized && !maximized},
      {SC_MINIMIZE, "Mi~nimize\tAlt+F9", (frameFlags & FCF_MINBUTTON) && !minimized},
      {SC_MAXIMIZE, "Ma~ximize\tAlt+F10", (frameFlags & FCF_MAXBUTTON) && !maximized},
      {SC_CLOSE, "~Close\tAlt+F4", true},
      // The desktop keeps no window list of its own to show.
      {SC_TASKMANAGER, "Window ~list\tCtrl+Esc", false},
  };
  // Below the icon at the top left; above a minimised frame's icon.
  FrameParts parts = frameParts(style, frameFlags, false);
  POINTL origin = screenOriginOf(frame);
  POINTL topLeft = minimized ? POINTL{origin.x, origin.y + cy + popupMenuHeight(frame, items.size())}
                             : POINTL{origin.x + parts.border, origin.y + cy - parts.border - parts.titleBar};
  if (openPopupMenu(frame, items, topLeft, true))
    report(os2::drivers::Event::Kind::systemMenu, windowText(frame));
}

}  // namespace os2::pm
