// Dialogs from templates: layout in dialog units, the keyboard interface of
// WinDefDlgProc, modality, and bad templates.
#include <thread>
#include <vector>

#include "os2/gpi/font.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

class DialogTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
  }
};

// It handles nothing itself, so what the tests see is the behaviour of WinDefDlgProc.
MRESULT plainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Runs the test dialog modally while another thread types the keys.
ULONG runWithKeys(const std::vector<std::string>& keys) {
  // The thread starts first because WinDlgBox returns only when the dialog is dismissed. The keys
  // must therefore end the dialog, or the call would wait for ever.
  std::thread user([&] {
    HWND dialog = waitForWindow("Test Dialog");
    for (const std::string& key : keys) pressKey(dialog, key);
  });
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  user.join();
  return result;
}

TEST_F(DialogTest, KeysWorkTheDialogAsPeopleExpect) {
  struct Case {
    std::vector<std::string> keys;
    ULONG result;
  };
  // The stops are the entry field, OK, Cancel and the slider, in that order, with the focus on the
  // entry field at first. Two tabs thus reach Cancel, and four come back to the entry field, where
  // Enter means the default button, OK.
  const Case cases[] = {
      {{"Enter"}, DID_OK},  // the default button, from the entry field
      {{"Esc"}, DID_CANCEL},
      {{"Tab", "Tab", "Enter"}, DID_CANCEL},  // Enter presses the push button that has the focus
      {{"Tab", "Space"}, DID_OK},
      {{"Shift+Tab", "Shift+Tab", "Enter"},
       DID_CANCEL},                                     // backwards from the first stop wraps: slider, Cancel
      {{"Tab", "Tab", "Tab", "Tab", "Enter"}, DID_OK},  // forwards from the last wraps to the entry field
      {{"x", "c", "Alt+c"}, DID_CANCEL},  // letters go into the entry field; Alt reaches the mnemonic
      {{"Tab", "c"}, DID_CANCEL},         // from a button, the letter alone is enough
      {{"Tab", "a"}, DID_OK},  // the hidden Abort button has no mnemonic; focus stays, Enter follows
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys = c.keys;
    // The letter alone leaves this dialog open, so Enter is added to end it; it presses OK, which
    // has kept the focus.
    if (keys == std::vector<std::string>{"Tab", "a"}) keys.push_back("Enter");
    EXPECT_EQ(runWithKeys(keys), c.result) << "keys starting " << c.keys.front();
  }
}

// The units come from the system font's cell, not from the dialog's own font.
TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheSystemFont) {
  std::string error;
  auto font = os2::gpi::Font::open("10.System Proportional", &error);
  ASSERT_TRUE(font) << error;
  LONG cx = font->metrics().lAveCharWidth, cy = font->metrics().lMaxBaselineExt;
  // Unlike WinDlgBox this returns with the dialog still open, so no second thread is needed, and
  // the test destroys the dialog itself.
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(dialog, &swp));
  // Four horizontal units make one average character width and eight vertical ones the cell
  // height. Multiplying before dividing matters: with a width of 6, 173 units are 173 * 6 / 4 =
  // 259 pixels, while 6 / 4 first would give 173.
  EXPECT_EQ(swp.x, 20 * cx / 4);
  EXPECT_EQ(swp.cx, 173 * cx / 4);
  EXPECT_EQ(swp.cy, 70 * cy / 8);
  ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dialog, DID_CANCEL), &swp));
  EXPECT_EQ(swp.x, 125 * cx / 4);
  EXPECT_EQ(swp.y, 3 * cy / 8);
  EXPECT_EQ(swp.cy, 12 * cy / 8);
  EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(dialog, IDC_HIDDEN)));
  EXPECT_TRUE(WinIsWindowVisible(dialog));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, IDC_ENTRY));
  WinDestroyWindow(dialog);
}

// What childDlgProc finds out about the owner. It is global because a dialog procedure is a plain
// function; the test sets owner before the dialog runs and reads the answers after it.
struct Seen {
  HWND owner;
  BOOL ownerEnabled;
  BOOL ownerTookInput;
};
Seen seen;

MRESULT childDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // The probing is put off to a posted message, so it happens when the modal loop is running and
    // not while the dialog is still being set up.
    WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
    return MRFROMSHORT(FALSE);
  }
  if (msg == WM_USER) {
    seen.ownerEnabled = WinIsWindowEnabled(seen.owner);
    // The join holds up the dialog's own thread, so pressKey has to return without waiting for
    // this thread to handle messages. It also makes sure the answer is stored before the dialog is
    // dismissed.
    std::thread([] { seen.ownerTookInput = pressKey(seen.owner, "Enter"); }).join();
    // The 7 comes back as the result of WinDlgBox, which shows that the dialog ended here and not
    // by a key.
    WinDismissDlg(hwnd, 7);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerWhileItRuns) {
  seen = {};
  seen.owner = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  ASSERT_NE(seen.owner, NULLHANDLE);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, seen.owner, childDlgProc, NULLHANDLE, IDD_CHILD, nullptr), 7u);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_FALSE(seen.ownerTookInput);
  // Dismissing the dialog must undo the disabling and make the owner active again.
  EXPECT_TRUE(WinIsWindowEnabled(seen.owner));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), seen.owner);
  WinDestroyWindow(seen.owner);
}

MRESULT selfEndingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // The window goes while WinLoadDlg is still at work on it, so that call must notice and answer
    // NULLHANDLE instead of the dead handle.
    WinDestroyWindow(hwnd);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, ADialogThatEndsItselfInInitDlgLeavesNothing) {
  size_t before = os2::pm::desktopView().windows().size();
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, selfEndingDlgProc, NULLHANDLE, IDD_ASK, nullptr),
            NULLHANDLE);
  // The count is of all windows, so a control left behind by the dialog would show too.
  EXPECT_EQ(os2::pm::desktopView().windows().size(), before);
}

TEST_F(DialogTest, BadTemplatesGiveAnErrorValue) {
  // These arrays are static, so the addresses registered below stay valid after the test has
  // returned.
  static const DLGITEMDEF unknownClass[] = {
      {reinterpret_cast<PCSZ>("NoSuchClass"), "", 0, 0, 0, 1, 1, 1, nullptr}};
  static const DLGITEMDEF negative[] = {{WC_BUTTON, "", 0, 0, 0, -5, 1, 1, nullptr}};
  // 0x10000 is the first id that does not fit in 16 bits.
  static const DLGITEMDEF bigId[] = {{WC_BUTTON, "", 0, 0, 0, 5, 1, 0x10000, nullptr}};
  // The first three fail by their item. 903 promises three items but has no array, 904 claims
  // 100000 where there is one and must be refused before reading past it, and 905 has a negative
  // size.
  static const DLGDEF bad[] = {
      {900, "", 0, 0, 0, 0, 10, 10, nullptr, 437, 1, unknownClass},
      {901, "", 0, 0, 0, 0, 10, 10, nullptr, 437, 1, negative},
      {902, "", 0, 0, 0, 0, 10, 10, nullptr, 437, 1, bigId},
      {903, "", 0, 0, 0, 0, 10, 10, nullptr, 437, 3, nullptr},
      {904, "", 0, 0, 0, 0, 10, 10, nullptr, 437, 100000, unknownClass},
      {905, "", 0, 0, 0, 0, -1, 10, nullptr, 437, 0, nullptr},
  };
  std::vector<RESOURCEDEF> resources;
  for (const DLGDEF& d : bad) resources.push_back({RT_DIALOG, d.id, &d, sizeof d});
  resources.push_back({RT_DIALOG, 906, &bad[0], 4});  // shorter than a template
  // Registering accepts the bad templates; they are refused when loaded.
  ASSERT_TRUE(WinRegisterResources(NULLHANDLE, resources.data(), ULONG(resources.size())));
  size_t before = os2::pm::desktopView().windows().size();
  for (const RESOURCEDEF& r : resources) {
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, r.idName, nullptr), NULLHANDLE)
        << r.idName;
    EXPECT_EQ(lastError(), PMERR_INVALID_PARAMETERS) << r.idName;
  }
  // No resource has the id 999, which gives a different error from a template that is found but
  // bad.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, 999, nullptr), ULONG(DID_ERROR));
  EXPECT_EQ(lastError(), PMERR_RESOURCE_NOT_FOUND);
  // None of the failed loads may leave a half-built dialog behind.
  EXPECT_EQ(os2::pm::desktopView().windows().size(), before);
  // An unknown resource type, in contrast, is already refused at registration.
  const RESOURCEDEF unknownType = {77, 1, &bad[0], sizeof bad[0]};
  EXPECT_FALSE(WinRegisterResources(NULLHANDLE, &unknownType, 1));
}

}  // namespace
