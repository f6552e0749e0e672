/*
 * Runs the window and control helpers against live windows and checks either the state they leave
 * or the messages they send. For each test the fixture starts the window system, registers a
 * recording window class and opens a dialog window of that class, into which the test puts real
 * controls or recorders. A recorder's window procedure appends selected messages to a global log,
 * which tests compare whole, so an extra, lacking or reordered message fails. The log and the
 * prepared focus answer are globals shared by all recorders and are reset before each test body.
 */
#include "pmlib/source/misc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os2/dos.h"
#include "os2/win.h"

namespace {

// A message as a window of the recording class received it.
struct Received {
  ULONG id;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  // Lets a whole log be compared with an expected vector in one check, field by field.
  bool operator==(const Received&) const = default;
};

// The test library prints failing values through this operator. The stream keeps its number base,
// so std::dec at the end is needed for the next id to appear in decimal.
std::ostream& operator<<(std::ostream& out, const Received& r) {
  return out << "{id " << r.id << ", msg 0x" << std::hex << r.msg << ", 0x" << r.mp1 << ", 0x" << r.mp2
             << std::dec << "}";
}

// Global because the window procedure is a plain function that has no access to the fixture
// object.
std::vector<Received> received;
HWND focusChainAnswer = NULLHANDLE;  // what a recorder answers to WM_QUERYFOCUSCHAIN

// Records the messages that the helpers send to a control, and answers as a
// window that has nothing of its own to do.
MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Only messages the helpers are tested for are logged. Whatever else the system sends goes to
  // the default procedure unrecorded, which keeps the expected lists exact.
  switch (msg) {
    case LM_QUERYSELECTION:
    case LM_QUERYITEMTEXT:
    case LM_SELECTITEM:
    case LM_INSERTITEM:
    case EM_SETTEXTLIMIT:
    case BM_SETCHECK:
    case SBM_SETPOS:
    case SBM_SETSCROLLBAR:
    case WM_SETICON:
    case WM_UPDATEFRAME:
    case WM_COMMAND:
      received.push_back({WinQueryWindowUShort(hwnd, QWS_ID), msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      // LIT_NONE is -1. Narrowing it to USHORT first gives 0x0000FFFF, a 16-bit result with a
      // clear upper half, instead of 0xFFFFFFFF.
      return MRFROMLONG(msg == LM_QUERYSELECTION ? ULONG(USHORT(LIT_NONE)) : 0);
    case WM_QUERYFOCUSCHAIN:
      received.push_back({WinQueryWindowUShort(hwnd, QWS_ID), msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      // Without a prepared answer the window names itself, which stands for no other window being
      // active in the chain.
      return MRFROMLONG(focusChainAnswer ? focusChainAnswer : hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

constexpr PCSZ kRecorder = "PmlibRecorder";

// A visible window of 300 x 200 on the desktop stands for the dialog; tests
// put real controls or recorders into it.
class MiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display already chosen in the environment is kept; only an unset variable falls back to
    // headless.
    if (!std::getenv("OS2_DISPLAY")) setenv("OS2_DISPLAY", "headless", 1);
    // The order is fixed: the queue needs the anchor block, and creating a window needs both the
    // queue and the registered class. TearDown undoes the steps in reverse.
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE) << "no display for the window tests";
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab, kRecorder, recorderProc, 0, 0));
    dialog = WinCreateWindow(HWND_DESKTOP, kRecorder, "", WS_VISIBLE, 0, 0, 300, 200, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    received.clear();
    focusChainAnswer = NULLHANDLE;
  }
  void TearDown() override {
    // Destroying the dialog also destroys its children, so tests need not clean up the controls
    // they put into it.
    WinDestroyWindow(dialog);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  HWND control(PCSZ windowClass, ULONG id, ULONG style = 0, LONG x = 0, LONG y = 0, LONG cx = 50,
               LONG cy = 20) {
    HWND hwnd = WinCreateWindow(dialog, windowClass, "", WS_VISIBLE | style, x, y, cx, cy, dialog, HWND_TOP,
                                id, nullptr, nullptr);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure is noted with
    // the id and the null handle is returned.
    EXPECT_NE(hwnd, NULLHANDLE) << id;
    return hwnd;
  }
  HWND recorder(ULONG id) { return control(kRecorder, id); }

  std::string text(ULONG id) {
    // Starts as an empty string, so a query that writes nothing gives empty text. Text beyond 511
    // characters would not fit beside the terminator.
    char buffer[512] = "";
    WinQueryDlgItemText(dialog, id, sizeof buffer, buffer);
    return buffer;
  }

  static SWP where(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  HWND dialog = NULLHANDLE;
};

TEST_F(MiscTest, PlacingMovesWithoutResizing) {
  HWND ref = control(kRecorder, 10, 0, 10, 20, 50, 60);
  struct Case {
    const char* what;
    LONG cx, cy;
    BOOL (*place)(HWND hwnd, HWND ref, HWND dialog);
    LONG x, y;
  };
  // Coordinates count from the lower left. Centring 101 x 51 in 300 x 200 gives 199 / 2 = 99 and
  // 149 / 2 = 74. Centring by reference uses the reference's size but not its position: (50 - 31)
  // / 2 + 1 = 10 and (60 - 20) / 2 + 2 = 22. Below the top means 200 - 51 - 10 = 139. At the
  // reference's corner the upper left corners are matched before the offsets: 10 + 5 = 15 and 20 +
  // 60 - 40 - 3 = 37.
  const Case cases[] = {
      {"centred, odd width", 101, 51, [](HWND w, HWND, HWND) { return CenterWindow(w, 0, 0); }, 99, 74},
      {"centred with offsets", 100, 50, [](HWND w, HWND, HWND) { return CenterWindow(w, -5, 7); }, 95, 82},
      // (300 - 301) / 2 is 0 toward zero, not -1.
      {"larger than parent", 301, 201, [](HWND w, HWND, HWND) { return CenterWindow(w, 0, 0); }, 0, 0},
      {"centred by reference", 31, 20, [](HWND w, HWND r, HWND) { return CenterWinInWindow(r, w, 1, 2); }, 10,
       22},
      {"below the top", 30, 51, [](HWND w, HWND, HWND d) { return SetWindowPosition(w, d, 10, 10); }, 10,
       139},
      {"at reference's corner", 30, 40, [](HWND w, HWND r, HWND) { return SetWinPos(r, w, 5, -3); }, 15, 37},
  };
  for (const Case& c : cases) {
    // Starts at 1, 1, which no case expects, so a helper that moves nothing is noticed.
    HWND hwnd = control(kRecorder, 20, 0, 1, 1, c.cx, c.cy);
    EXPECT_TRUE(c.place(hwnd, ref, dialog)) << c.what;
    SWP swp = where(hwnd);
    EXPECT_EQ(swp.x, c.x) << c.what;
    EXPECT_EQ(swp.y, c.y) << c.what;
    EXPECT_EQ(swp.cx, c.cx) << c.what;
    EXPECT_EQ(swp.cy, c.cy) << c.what;
    WinDestroyWindow(hwnd);
  }
  EXPECT_FALSE(CenterWindow(NULLHANDLE, 0, 0));
}

TEST_F(MiscTest, KillMessageBoxPressesOkOfActiveBox) {
  HWND owner = recorder(30);
  HWND box = recorder(31);
  KillMessageBox(owner, owner);  // the chain answers with the window itself: nothing is pressed
  focusChainAnswer = box;
  KillMessageBox(owner, owner);
  // The second call finds the box and sends it the command. No message loop runs before the
  // comparison, so the command has to arrive before KillMessageBox returns.
  const std::vector<Received> expected = {
      {30, WM_QUERYFOCUSCHAIN, QFC_SELECTACTIVE, owner},
      {30, WM_QUERYFOCUSCHAIN, QFC_SELECTACTIVE, owner},
      {31, WM_COMMAND, DID_OK, CMDSRC_PUSHBUTTON},
  };
  EXPECT_EQ(received, expected);
}

TEST_F(MiscTest, SetWindowIconSendsNothingForMissingPointer) {
  HWND frame = recorder(40);
  EXPECT_EQ(SetWindowIcon(frame, NULLHANDLE, 0), 0u);
  EXPECT_EQ(SetWindowIcon(frame, NULLHANDLE, 0x7777), ULONG(ERROR_INVALID_PARAMETER));
  // Both messages come from the first call, which sets a null icon and then has the frame updated.
  // The second call fails before it sends anything.
  const std::vector<Received> expected = {{40, WM_SETICON, 0, 0}, {40, WM_UPDATEFRAME, 0, 0}};
  EXPECT_EQ(received, expected);
}

TEST_F(MiscTest, ControlMessagesPackTheirParameters) {
  for (ULONG id : {50u, 201u, 202u, 203u}) recorder(id);
  HWND scroll = recorder(60);
  char buffer[8] = "keep";
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, sizeof buffer, buffer), LIT_NONE);
  EXPECT_STREQ(buffer, "keep");
  AddListboxItem(dialog, 50, "item");
  SetTextLimit(dialog, 201, 0x12345);
  SetFieldLengths(dialog, 201, 260, 202, 0, 203, 10, 0);
  SetScrollRange(scroll, -10, 100, 40);
  SetScrollPos(scroll, 70);
  const std::vector<Received> expected = {
      {50, LM_QUERYSELECTION, 0xFFFF, 0},
      {50, LM_INSERTITEM, 0xFFFE, 0},  // the text's address is checked with the real list box
      {201, EM_SETTEXTLIMIT, 0x2345, 0},
      {201, EM_SETTEXTLIMIT, 260, 0},
      {60, SBM_SETSCROLLBAR, 40, MAKEULONG(-10, 100)},
      {60, SBM_SETPOS, 70, 0},
  };
  ASSERT_EQ(received.size(), expected.size());
  // Only the text's address varies, so this one field is left out of the comparison.
  received[1].mp2 = 0;
  EXPECT_EQ(received, expected);
}

TEST_F(MiscTest, ListBoxSelectionAndText) {
  control(WC_LISTBOX, 50, 0, 0, 0, 100, 100);
  char buffer[16] = "keep";
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, sizeof buffer, buffer), LIT_NONE);
  EXPECT_STREQ(buffer, "keep");
  for (PCSZ item : {"pear", "apple", "quince"}) AddListboxItem(dialog, 50, item);
  EXPECT_TRUE(SetSelection(dialog, 50, 1));
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, sizeof buffer, buffer), 1);
  EXPECT_STREQ(buffer, "pear");  // sorted: apple, pear, quince
  // The size counts the terminator: 3 leaves room for two characters. The index is returned
  // regardless, even with no buffer at all as in the last call.
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, 3, buffer), 1);
  EXPECT_STREQ(buffer, "pe");
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, 0, nullptr), 1);
}

TEST_F(MiscTest, GroupButtonChecksOneOfRange) {
  for (ULONG id = 100; id <= 106; ++id) control(WC_BUTTON, id, BS_CHECKBOX);
  for (ULONG id = 100; id <= 106; ++id) SetButtonState(dialog, id, 1);
  SetGroupButton(dialog, 105, 101, 103);
  std::string states;
  for (ULONG id = 100; id <= 106; ++id) states += char('0' + QueryButtonState(dialog, id));
  EXPECT_EQ(states, "1001001");
  SetButtonState(dialog, 100, 0);
  // Range and checked button are handled separately: 106 alone is cleared, and 100, cleared just
  // before, is checked.
  SetGroupButton(dialog, 106, 106, 100);  // the checked one need not lie in the range
  EXPECT_EQ(QueryButtonState(dialog, 100), 1u);
  EXPECT_EQ(QueryButtonState(dialog, 106), 0u);
}

TEST_F(MiscTest, GroupButtonEndsAtLargestId) {
  recorder(7);
  SetGroupButton(dialog, 0xFFFFFFFEu, 0xFFFFFFFFu, 7);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (Received{7, BM_SETCHECK, 1, 0}));
}

TEST_F(MiscTest, DoubleShownWithoutSuperfluousZeros) {
  control(WC_STATIC, 70, 0, 0, 0, 290, 20);
  const struct {
    double value;
    // At least one digit stays after the point, and zeros inside the fraction stay too, as in
    // 1.0005. A value too small for the digits kept shows as 0.0, and 1e30 needs 33 characters.
    const char* shown;
  } cases[] = {
      {3.0, "3.0"},       {0.25, "0.25"},     {-1.5, "-1.5"},
      {1.0005, "1.0005"}, {1.5005, "1.5005"}, {100.0, "100.0"},
      {1.05, "1.05"},     {0.0000001, "0.0"}, {1e30, "1000000000000000019884624838656.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetDlgItemDouble(dialog, 70, c.value), 0u);
    EXPECT_EQ(text(70), c.shown) << c.value;
  }
}

TEST_F(MiscTest, DoubleReadFromText) {
  control(WC_STATIC, 71, 0, 0, 0, 290, 20);
  const struct {
    const char* text;
    double read;
  } cases[] = {{"2.5", 2.5}, {" -7", -7.0}, {"12abc", 12.0}, {"abc", 99.0}, {"", 99.0}};
  for (const auto& c : cases) {
    WinSetDlgItemText(dialog, 71, c.text);
    double value = 99.0;
    EXPECT_EQ(QueryDlgItemDouble(dialog, 71, &value), 0u);
    EXPECT_EQ(value, c.read) << c.text;
  }
}

TEST_F(MiscTest, EntryFieldLimits) {
  for (ULONG id : {201u, 202u, 203u}) control(WC_ENTRYFIELD, id, 0, 0, 0, 200, 20);
  SetFieldLengths(dialog, 201, 40, 202, 0, 203, 10, 0);
  // Longer than each limit under test, so the length that is left shows which limit applied.
  const std::string longText(60, 'x');
  for (ULONG id : {201u, 203u}) WinSetDlgItemText(dialog, id, longText.c_str());
  EXPECT_EQ(text(201).size(), 40u);
  EXPECT_EQ(text(203).size(), 32u);  // 203 comes after the end of the list: the default limit stays
  EXPECT_TRUE(SetTextLimit(dialog, 203, 5));
  WinSetDlgItemText(dialog, 203, longText.c_str());
  EXPECT_EQ(text(203).size(), 5u);
}

TEST_F(MiscTest, ScrollBarPosition) {
  HWND scroll = control(WC_SCROLLBAR, 60, SBS_HORZ, 0, 0, 200, 16);
  SetScrollRange(scroll, 0, 100, 40);
  EXPECT_EQ(QueryScrollPos(scroll), 40);
  SetScrollPos(scroll, 70);
  EXPECT_EQ(QueryScrollPos(scroll), 70);
  SetScrollRange(scroll, -50, 50, -20);
  EXPECT_EQ(QueryScrollPos(scroll), -20);
}

TEST_F(MiscTest, GroupsOfControlsByIdUpToZero) {
  for (ULONG id : {81u, 82u, 83u}) control(WC_STATIC, id);
  // Gives one digit each for 81, 82 and 83 in that order, so "010" means that only 82 passes the
  // query.
  auto states = [&](BOOL (*query)(HWND)) {
    std::string s;
    for (ULONG id : {81u, 82u, 83u}) s += query(WinWindowFromID(dialog, id)) ? '1' : '0';
    return s;
  };
  EnableDialogItems(dialog, 0);
  DisableDialogItems(dialog, 0, 81);  // nothing behind the end of the list counts
  EXPECT_EQ(states(WinIsWindowEnabled), "111");
  DisableDialogItems(dialog, 81, 999, 83, 0);
  EXPECT_EQ(states(WinIsWindowEnabled), "010");
  EnableDialogItems(dialog, 83, 0);
  EXPECT_EQ(states(WinIsWindowEnabled), "011");
  HideDialogItems(dialog, 82, 83, 0);
  EXPECT_EQ(states(WinIsWindowVisible), "100");
  ShowDialogItems(dialog, 83, 0);
  EXPECT_EQ(states(WinIsWindowVisible), "101");
}

}  // namespace
