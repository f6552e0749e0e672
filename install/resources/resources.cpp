// The table of the installer's resources, registered for the program itself.
#include "install/resources/resources.h"

#include "install/resource.h"
#include "install/resources/dialogs.h"
#include "install/resources/images.h"

// Hands the whole set over in one call; a row pairs a resource type and ID with the address of the
// data and its size in bytes.
void registerInstallerResources() {
  // The image arrays are declared without a bound, so sizeof cannot measure them and their rows
  // use the size constants declared beside them.
  static const RESOURCEDEF kResources[] = {
      {RT_DIALOG, IDD_MAIN, &kMainDialog, sizeof kMainDialog},
      {RT_DIALOG, IDD_SOURCEPATH, &kSourcePathDialog, sizeof kSourcePathDialog},
      {RT_DIALOG, IDD_INSTALLPATH, &kInstallPathDialog, sizeof kInstallPathDialog},
      {RT_DIALOG, IDD_ABOUT, &kAboutDialog, sizeof kAboutDialog},
      {RT_DIALOG, IDD_PLSWAIT, &kPlsWaitDialog, sizeof kPlsWaitDialog},
      {RT_DIALOG, IDD_STATUS, &kStatusDialog, sizeof kStatusDialog},
      {RT_MENU, ID_MAINMENU, &kMainMenu, sizeof kMainMenu},
      {RT_POINTER, ID_APPICON, kAppIconBytes, kAppIconSize},
      {RT_BITMAP, IDB_LOGO, kLogoBytes, kLogoSize},
      {RT_BITMAP, IDB_ABOUTLOGO, kAboutLogoBytes, kAboutLogoSize},
  };
  // The count is in rows, ten here, not in bytes.
  WinRegisterResources(NULLHANDLE, kResources, sizeof kResources / sizeof kResources[0]);
}
