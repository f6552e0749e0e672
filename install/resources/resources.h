// The installer's resources: templates, menu, icon and bitmaps.
#pragma once

// Registers them for the program's own module; call before the first dialog.
void registerInstallerResources();
