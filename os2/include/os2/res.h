// Resources of a program: dialog templates, menus, pointers and bitmaps held
// as data in the program itself and registered for a module handle
// (NULLHANDLE: the program's own module). WinDlgBox, WinLoadDlg, WinLoadMenu,
// WinLoadPointer and the bitmap statics find them there.
//
// Dialog templates and menus are plain records; pointers and bitmaps are the
// bytes of their OS/2 files (the 2.x bitmap, RLE8 allowed; the icon bitmap
// array). Dialog positions and sizes are dialog units of the dialog's font,
// origin at the lower left, y up.
//
// Example:
//
//   static const DLGITEMDEF kAskItems[] = {
//       {WC_ENTRYFIELD, "", 0x8003000C, 56, 20, 112, 6, 201, nullptr},
//       {WC_BUTTON, "~Install", 0x80020400, 83, 3, 35, 12, DID_OK, nullptr},
//       {WC_STATIC, "#61456", 0x80010004, 0, 0, 20, 16, 61456, nullptr},  // bitmap 61456
//   };
//   static const DLGDEF kAsk = {200, "Select Source Directory", 0x94000080, FCF_TITLEBAR,
//                               124, 143, 173, 57, "8.Helv", 437, 3, kAskItems};
//   static const MENUITEMDEF kMenuItems[] = {{45067, MIS_TEXT, 0, "~About...", nullptr}};
//   static const MENUDEF kMenu = {256, 437, 1, kMenuItems};
//   static const RESOURCEDEF kResources[] = {
//       {RT_DIALOG, 200, &kAsk, sizeof kAsk},
//       {RT_MENU, 256, &kMenu, sizeof kMenu},
//       {RT_BITMAP, 61456, kLogoBytes, sizeof kLogoBytes},
//       {RT_POINTER, 256, kIconBytes, sizeof kIconBytes},
//   };
//   // before the first WinDlgBox:
//   WinRegisterResources(NULLHANDLE, kResources, 4);
#pragma once

#include "os2/os2def.h"

#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 5

// One control of a dialog template.
typedef struct _DLGITEMDEF {
  PCSZ pszClass;         // WC_* or the name of a registered class
  PCSZ pszText;          // the control's text; "#n" in a bitmap static names bitmap resource n
  ULONG flStyle;         // WS_*, and the class' own styles
  SHORT x, y, cx, cy;    // dialog units, relative to the dialog's lower left corner
  ULONG id;              // control ID, at most 0xFFFF
  const void* pCtlData;  // class data, e.g. SLDCDATA for a slider; may be null
} DLGITEMDEF, *PDLGITEMDEF;

// A dialog: its frame and its controls in order (the order gives the tab order).
typedef struct _DLGDEF {
  ULONG id;
  PCSZ pszTitle;
  ULONG flStyle;        // frame style: WS_*, FS_*
  ULONG flCreateFlags;  // FCF_*
  SHORT x, y, cx, cy;   // dialog units, relative to the parent
  PCSZ pszFont;         // PP_FONTNAMESIZE, "8.Helv"; null for the system font
  USHORT usCodePage;
  ULONG cItems;
  const DLGITEMDEF* pItems;
} DLGDEF, *PDLGDEF;

struct _MENUDEF;

typedef struct _MENUITEMDEF {
  ULONG id;
  USHORT afStyle;                   // MIS_*
  USHORT afAttribute;               // MIA_*
  PCSZ pszText;                     // "~About..." (tilde marks the mnemonic)
  const struct _MENUDEF* pSubmenu;  // with MIS_SUBMENU
} MENUITEMDEF, *PMENUITEMDEF;

typedef struct _MENUDEF {
  ULONG id;
  USHORT usCodePage;
  ULONG cItems;
  const MENUITEMDEF* pItems;
} MENUDEF, *PMENUDEF;

typedef struct _RESOURCEDEF {
  ULONG idType;  // RT_*
  ULONG idName;
  const void* pData;  // DLGDEF, MENUDEF, or the file bytes of a pointer or bitmap
  ULONG cbData;       // size of what pData points to
} RESOURCEDEF, *PRESOURCEDEF;

// Makes the resources known under hmod (NULLHANDLE for the program itself).
// The table and what it points to must stay valid for the process' life; a
// second registration of the same type and ID replaces the first. FALSE (and
// PMERR_INVALID_PARAMETERS) for a null table or a type it does not know.
BOOL WinRegisterResources(HMODULE hmod, const RESOURCEDEF* pResources, ULONG cResources);
