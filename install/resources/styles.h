// Window styles of the installer's templates, by the role of the control.
#pragma once

#include "os2/win.h"

namespace styles {

constexpr ULONG kDialogFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
// A frame with FS_SCREENALIGN is placed relative to the screen, one without it relative to its
// owner.
constexpr ULONG kMainFrame = kDialogFrame | FS_SCREENALIGN;

constexpr ULONG kEntry = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN;
// DT_LEFT and DT_TOP are zero: they state the alignment but add no bits to 0x80010001.
constexpr ULONG kLabel = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP;
constexpr ULONG kPrompt = kLabel | DT_WORDBREAK;
constexpr ULONG kCentred = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER;
constexpr ULONG kCentredWrapped = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_TOP | DT_WORDBREAK;
constexpr ULONG kStatusLine = kCentred | DT_WORDBREAK;
constexpr ULONG kBitmap = WS_VISIBLE | WS_GROUP | SS_BITMAP;
// Without WS_GROUP, unlike the entry and label styles, a push button stays in the group opened by
// an earlier control of the template.
constexpr ULONG kDefaultButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// Neither visible nor a tab stop: the button is created hidden.
constexpr ULONG kHiddenButton = BS_PUSHBUTTON | BS_NOPOINTERFOCUS;
// SLS_READONLY makes the slider an indicator that the user cannot move, and SLS_OWNERDRAW leaves
// painting to its owner.
constexpr ULONG kProgressSlider = WS_VISIBLE | WS_TABSTOP | WS_GROUP | SLS_HORIZONTAL | SLS_CENTER |
                                  SLS_SNAPTOINCREMENT | SLS_OWNERDRAW | SLS_READONLY | SLS_RIBBONSTRIP |
                                  SLS_HOMELEFT | SLS_PRIMARYSCALE1;

// A changed flag stops the build here instead of altering a dialog: 0x94000280 is 0x94000080 with
// FS_SCREENALIGN, 0x200, added.
static_assert(kDialogFrame == 0x94000080 && kMainFrame == 0x94000280);
static_assert(kEntry == 0x8003000C && kLabel == 0x80010001 && kPrompt == 0x80014001);
static_assert(kCentred == 0x80010501 && kCentredWrapped == 0x80014101 && kStatusLine == 0x80014501);
static_assert(kBitmap == 0x80010004 && kDefaultButton == 0x80020400 && kButton == 0x80020000);
static_assert(kHiddenButton == 0x0800 && kProgressSlider == 0x800301C8);

}  // namespace styles
