// Dialogs built from templates, and the modal loop.
#pragma once

#include <string>

#include "os2/res.h"
#include "os2/win.h"

namespace os2::pm {

// True when the template can be built; otherwise false and why in *error.
bool validTemplate(const DLGDEF& dlg, std::string* error);
// Builds the dialog (hidden), sends WM_INITDLG, then shows it if its template
// says so. NULLHANDLE with the error set, or when WM_INITDLG destroyed it.
HWND buildDialog(HWND parent, HWND owner, PFNWP proc, HMODULE hmod, const DLGDEF& dlg, PVOID createParams,
                 bool messageBox = false);
// The modal loop of WinProcessDlg: the owner is disabled before the dialog
// shows, so it never takes input meant for the dialog; `focus`, when given,
// gets the focus once the dialog is up.
ULONG processDialog(HWND hwndDlg, HWND focus);
// The module a dialog under construction is loaded from, for its bitmap statics.
HMODULE loadingModule();

}  // namespace os2::pm
