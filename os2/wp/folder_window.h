// Folder windows: a frame with the folder's title and its objects as icons.
// One window per folder: opening an open folder brings its window forward.
#pragma once

#include <vector>

#include "os2/drivers/desktop.h"
#include "os2/win.h"
#include "os2/wp/desktop_model.h"

namespace os2::wp {

void registerFolderWindowClass(HAB hab);
void openFolderWindow(const ShellObject& folder);
// Shows the model's contents in every open folder window.
void refreshFolderWindows();
// The icons of every open folder window, in screen coordinates; from any thread.
std::vector<os2::drivers::IconInfo> folderWindowIcons();

}  // namespace os2::wp
