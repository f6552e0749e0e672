/*
 * Works out the pixel sizes of a frame's border, title bar and menu bar from its style bits,
 * creation flags and the system font's cell height. A part the frame lacks stays 0.
 */
#include "os2/pm/frame_metrics.h"

#include "os2/pm/fonts.h"

namespace os2::pm {

LONG titleBarHeight() { return systemCellHeight() + 4; }
LONG menuBarHeight() { return systemCellHeight() + 4; }

FrameParts frameParts(ULONG style, ULONG frameFlags, bool hasMenu) {
  FrameParts parts;
  // The widest border wins when several bits are set.
  if ((style & FS_SIZEBORDER) || (frameFlags & FCF_SIZEBORDER)) {
    parts.border = 4;
  } else if ((style & FS_DLGBORDER) || (frameFlags & FCF_DLGBORDER)) {
    parts.border = 3;
  } else if ((style & FS_BORDER) || (frameFlags & FCF_BORDER)) {
    parts.border = 1;
  }
  if (frameFlags & FCF_TITLEBAR) parts.titleBar = titleBarHeight();
  if (hasMenu) parts.menuBar = menuBarHeight();
  return parts;
}

}  // namespace os2::pm
