// The six dialog templates and the main window's menu.
#include "install/resources/dialogs.h"

#include "install/resource.h"
#include "install/resources/styles.h"

namespace {

using namespace styles;

// Presentation Manager's point-size-and-face form: 8 point Helv. The six dialogs share this font,
// so changing it alters text widths in each of them while the boxes below stay as they are.
constexpr char kFont[] = "8.Helv";
constexpr USHORT kCodePage = 437;

// The first two numbers of an item are its left and bottom edges, the next two its width and
// height; y grows upward from the dialog's lower edge. A bitmap static names its picture as "#"
// and the decimal id: "#61456" is 0xF010, IDB_LOGO. The text does not follow the define, so change
// both together.
const DLGITEMDEF kMainItems[] = {
    {WC_STATIC, "#61456", kBitmap, 0, 0, 20, 16, IDB_LOGO, nullptr},
};

// The label's box ends at 5 + 48 = 53, just short of the entry field at 56. The prompt reaches up
// to 30 + 20 = 50 in a dialog 57 high, so a longer text has little room to grow.
const DLGITEMDEF kSourcePathItems[] = {
    {WC_ENTRYFIELD, "", kEntry, 56, 20, 112, 6, IDC_SOURCEPATH, nullptr},
    {WC_STATIC, "Source Path......................", kLabel, 5, 18, 48, 8, IDT_TEXT, nullptr},
    {WC_BUTTON, "~Install", kDefaultButton, 83, 3, 35, 12, DID_OK, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 125, 3, 35, 12, DID_CANCEL, nullptr},
    {WC_STATIC, "Please select the disk and directory where the installation files are located.", kPrompt, 3,
     30, 165, 20, IDT_TEXT, nullptr},
};

// Same layout as the source path dialog, but the field has an id of its own; a move or resize
// there has to be repeated here to keep the two alike.
const DLGITEMDEF kInstallPathItems[] = {
    {WC_ENTRYFIELD, "", kEntry, 56, 20, 112, 6, IDC_INSTALLPATH, nullptr},
    {WC_STATIC, "Install Path......................", kLabel, 5, 18, 48, 8, IDT_TEXT, nullptr},
    {WC_BUTTON, "~Install", kDefaultButton, 83, 3, 35, 12, DID_OK, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 125, 3, 35, 12, DID_CANCEL, nullptr},
    {WC_STATIC,
     "Please select the disk and directory where you would like the Vandrel for OS/2 files to be installed.",
     kPrompt, 3, 30, 165, 20, IDT_TEXT, nullptr},
};

// The upper three rows are 8 high and 8 apart, so they touch without overlapping. "#61457" is
// 0xF011, IDB_ABOUTLOGO, in decimal.
const DLGITEMDEF kAboutItems[] = {
    {WC_STATIC, "Vandrel", kCentred, 56, 35, 95, 8, IDT_TEXT, nullptr},
    {WC_STATIC, "Installation Utility", kCentred, 56, 27, 95, 8, IDT_SUBTITLE, nullptr},
    {WC_STATIC, "Version ", kCentred, 56, 19, 95, 8, IDT_VERSION, nullptr},
    {WC_STATIC, "#61457", kBitmap, 6, 26, 20, 16, IDB_ABOUTLOGO, nullptr},
    {WC_STATIC, "Copyright", kCentredWrapped, 56, 2, 95, 14, IDT_COPYRIGHT, nullptr},
};

const DLGITEMDEF kPlsWaitItems[] = {
    {WC_STATIC, "Please Wait...", kCentred, 5, 3, 100, 28, IDT_TEXT, nullptr},
};

// 201 increments: the positions 0 to 200, two per percent.
const SLDCDATA kProgressScale = {sizeof(SLDCDATA), 201, 0, 201, 0};

// The "0%" agrees with a slider at position 0. At two positions per percent, position 50 belongs
// to 25%.
const DLGITEMDEF kStatusItems[] = {
    {WC_STATIC, "0%", kCentred, 72, 13, 25, 8, IDT_PERCENT, nullptr},
    {WC_STATIC, "", kStatusLine, 10, 36, 148, 10, IDT_STATUS, nullptr},
    {WC_BUTTON, "~Cancel", kHiddenButton, 62, 2, 44, 10, IDC_ABORT, nullptr},
    {WC_SLIDER, "", kProgressSlider, 1, 19, 167, 16, IDC_PROGRESS, &kProgressScale},
};

// Takes the array by reference, so N is deduced from its initializer and a template's item count
// follows when items are added or removed. A plain pointer does not compile here.
template <ULONG N>
constexpr ULONG count(const DLGITEMDEF (&)[N]) {
  return N;
}

const MENUITEMDEF kMenuItems[] = {{IDM_ABOUT, MIS_TEXT, 0, "~About...", nullptr}};

}  // namespace

// External linkage comes from the extern declarations in dialogs.h; a const object at namespace
// scope would otherwise be local to its file.
const DLGDEF kMainDialog = {IDD_MAIN,
                            "Vandrel Installation",
                            kMainFrame,
                            FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_NOBYTEALIGN,
                            132,
                            146,
                            195,
                            80,
                            kFont,
                            kCodePage,
                            count(kMainItems),
                            kMainItems};
const DLGDEF kSourcePathDialog = {
    IDD_SOURCEPATH, "Select Source Directory", kDialogFrame,    FCF_TITLEBAR, 124, 143, 173, 57, kFont,
    kCodePage,      count(kSourcePathItems),   kSourcePathItems};
const DLGDEF kInstallPathDialog = {IDD_INSTALLPATH,
                                   "Select Installation Directory",
                                   kDialogFrame,
                                   FCF_TITLEBAR,
                                   136,
                                   135,
                                   173,
                                   57,
                                   kFont,
                                   kCodePage,
                                   count(kInstallPathItems),
                                   kInstallPathItems};
const DLGDEF kAboutDialog = {
    IDD_ABOUT, "About Vandrel", kDialogFrame, FCF_TITLEBAR | FCF_SYSMENU, 93,         114, 152,
    46,        kFont,           kCodePage,    count(kAboutItems),         kAboutItems};
// No title and no frame controls: the text box alone fills the 110 by 34 dialog, with margins of 5
// at the sides and 3 above and below.
const DLGDEF kPlsWaitDialog = {
    IDD_PLSWAIT, "", kDialogFrame, 0, 44, 86, 110, 34, kFont, kCodePage, count(kPlsWaitItems), kPlsWaitItems};
const DLGDEF kStatusDialog = {
    IDD_STATUS, "Installation Status", kDialogFrame, FCF_TITLEBAR, 72, 82, 169, 48, kFont,
    kCodePage,  count(kStatusItems),   kStatusItems};
// The item count is written by hand, as count() accepts only dialog items: raise the 1 when
// kMenuItems grows.
const MENUDEF kMainMenu = {ID_MAINMENU, kCodePage, 1, kMenuItems};
