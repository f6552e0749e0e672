// Identifiers of the installer's resources: dialogs, controls, menu, icon and bitmaps.
#pragma once

#define ID_APPICON 256
#define ID_MAINMENU 256

#define IDD_SOURCEPATH 200
#define IDD_MAIN 256
#define IDD_ABOUT 257
#define IDD_PLSWAIT 258
#define IDD_INSTALLPATH 259
#define IDD_STATUS 260

#define IDC_SOURCEPATH 201
#define IDC_PROGRESS 512
#define IDC_ABORT 1024
#define IDC_INSTALLPATH 1280

// IDT_TEXT is shared by several statics of a dialog; no procedure tells them apart.
#define IDT_TEXT 1536
#define IDT_SUBTITLE 1537
#define IDT_VERSION 1538
#define IDT_PERCENT 1539
#define IDT_STATUS 1540
#define IDT_COPYRIGHT 1541

#define IDM_ABOUT 0xB00B

#define IDB_LOGO 0xF010
#define IDB_ABOUTLOGO 0xF011
