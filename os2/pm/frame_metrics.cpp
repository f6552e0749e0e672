#include "os2/pm/frame_metrics.h"

namespace os2::pm {

FrameParts frameParts(ULONG style, ULONG frameFlags, bool hasMenu) {
  FrameParts parts;
  if ((style & FS_SIZEBORDER) || (frameFlags & FCF_SIZEBORDER)) {
    parts.border = 4;
  } else if ((style & FS_DLGBORDER) || (frameFlags & FCF_DLGBORDER)) {
    parts.border = 3;
  } else if ((style & FS_BORDER) || (frameFlags & FCF_BORDER)) {
    parts.border = 1;
  }
  if (frameFlags & FCF_TITLEBAR) parts.titleBar = kTitleBarHeight;
  if (hasMenu) parts.menuBar = kMenuBarHeight;
  return parts;
}

}  // namespace os2::pm
