// The installer's dialog templates and menu, as data.
#pragma once

#include "os2/res.h"

extern const DLGDEF kMainDialog;
extern const DLGDEF kSourcePathDialog;
extern const DLGDEF kInstallPathDialog;
extern const DLGDEF kAboutDialog;
extern const DLGDEF kPlsWaitDialog;
extern const DLGDEF kStatusDialog;
extern const MENUDEF kMainMenu;
