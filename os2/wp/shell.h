// The Workplace Shell's thread: it owns the desktop's input window, the
// folder and viewer windows, and the desktop model they show. Everything
// here runs on that thread.
#pragma once

#include "os2/os2def.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/icon_view.h"

namespace os2::wp {

const DesktopModel& shellModel();
// Opens the object as a double click does, once the input at hand is handled:
// a folder into its window, a program started.
void openObject(HOBJECT handle);
// The icons of a folder's contents, as a view shows them.
std::vector<IconItem> iconsOf(const std::string& folderId);

}  // namespace os2::wp
