// The Workplace Shell's thread: it owns the desktop's input window, the
// folder and viewer windows, and the desktop model they show. Everything
// here but storeChangedHere runs on that thread.
#pragma once

#include "os2/os2def.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/icon_view.h"

namespace os2::wp {

// This process changed the store: the desktop shows it before this returns
// (from any thread; other processes' changes show within the store's poll).
void storeChangedHere();

const DesktopModel& shellModel();
// Opens the object as a double click does, once the input at hand is handled:
// a folder into its window, a program started.
void openObject(HOBJECT handle);
// The icons of a folder's contents, as a view shows them.
std::vector<IconItem> iconsOf(const std::string& folderId);

}  // namespace os2::wp
