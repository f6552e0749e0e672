// The control helpers: messages, list boxes, group buttons and numbers shown as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os2/win.h"
#include "pmlib/misc_fixture.h"
#include "pmlib/source/misc.h"

namespace {

using namespace pmlibtest;

// Recorders take the place of real controls here, so the raw messages are what gets compared. They
// answer the selection query with LIT_NONE, and no LM_QUERYITEMTEXT is expected: without a
// selection the helper asks for no text and leaves the buffer as it was.
TEST_F(MiscTest, ControlMessagesPackTheirParameters) {
  for (ULONG id : {50u, 201u, 202u, 203u}) recorder(id);
  HWND scroll = recorder(60);
  char buffer[8] = "keep";
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, sizeof buffer, buffer), LIT_NONE);
  EXPECT_STREQ(buffer, "keep");
  AddListboxItem(dialog, 50, "item");
  SetTextLimit(dialog, 201, 0x12345);
  // The list is made of pairs of id and length. The zero length after 202 ends it, so 201 gets its
  // limit of 260 and neither 202 nor 203 is sent anything.
  SetFieldLengths(dialog, 201, 260, 202, 0, 203, 10, 0);
  SetScrollRange(scroll, -10, 100, 40);
  SetScrollPos(scroll, 70);
  // Values are packed into 16-bit halves: LIT_FIRST is -1 and arrives as 0xFFFF, the limit 0x12345
  // loses its upper part and arrives as 0x2345, and the range -10 to 100 becomes 0x0064FFF6, low
  // bound in the low half.
  const std::vector<Received> expected = {
      {50, LM_QUERYSELECTION, 0xFFFF, 0},
      {50, LM_INSERTITEM, 0xFFFE, 0},  // the text's address is checked with the real list box
      {201, EM_SETTEXTLIMIT, 0x2345, 0},
      {201, EM_SETTEXTLIMIT, 260, 0},
      {60, SBM_SETSCROLLBAR, 40, MAKEULONG(-10, 100)},
      {60, SBM_SETPOS, 70, 0},
  };
  ASSERT_EQ(received.size(), expected.size());
  // The address of the item text is not predictable, so it is blanked before comparing. The size
  // check above must come first, since it makes index 1 valid.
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
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, 3, buffer), 1);
  EXPECT_STREQ(buffer, "pe");
  EXPECT_EQ(QueryListboxSelection(dialog, 50, LIT_FIRST, 0, nullptr), 1);
}

TEST_F(MiscTest, GroupButtonChecksOneOfRange) {
  for (ULONG id = 100; id <= 106; ++id) control(WC_BUTTON, id, BS_CHECKBOX);
  for (ULONG id = 100; id <= 106; ++id) SetButtonState(dialog, id, 1);
  // The first two ids bound the range, here with the larger one first, and the third is the button
  // to check. All seven start checked; 101 to 105 end up clear except 103, while 100 and 106 lie
  // outside and keep their state.
  SetGroupButton(dialog, 105, 101, 103);
  std::string states;
  for (ULONG id = 100; id <= 106; ++id) states += char('0' + QueryButtonState(dialog, id));
  EXPECT_EQ(states, "1001001");
  SetButtonState(dialog, 100, 0);
  SetGroupButton(dialog, 106, 106, 100);  // the checked one need not lie in the range
  EXPECT_EQ(QueryButtonState(dialog, 100), 1u);
  EXPECT_EQ(QueryButtonState(dialog, 106), 0u);
}

TEST_F(MiscTest, GroupButtonEndsAtLargestId) {
  recorder(7);
  // No child has an id from the range, so the one message is the check sent to 7. The call must
  // also return: a ULONG counter tested with <= against 0xFFFFFFFF would wrap to 0 and run
  // forever.
  SetGroupButton(dialog, 0xFFFFFFFEu, 0xFFFFFFFFu, 7);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (Received{7, BM_SETCHECK, 1, 0}));
}

TEST_F(MiscTest, DoubleShownWithoutSuperfluousZeros) {
  control(WC_STATIC, 70, 0, 0, 0, 290, 20);
  const struct {
    double value;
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
    // Set anew for each case, because text without a number leaves the variable untouched while
    // the call still returns 0.
    double value = 99.0;
    EXPECT_EQ(QueryDlgItemDouble(dialog, 71, &value), 0u);
    EXPECT_EQ(value, c.read) << c.text;
  }
}

TEST_F(MiscTest, EntryFieldLimits) {
  for (ULONG id : {201u, 202u, 203u}) control(WC_ENTRYFIELD, id, 0, 0, 0, 200, 20);
  SetFieldLengths(dialog, 201, 40, 202, 0, 203, 10, 0);
  // The limit holds for what the user types.
  auto typed = [&](ULONG id) {
    HWND field = WinWindowFromID(dialog, id);
    WinSetWindowText(field, "");
    // Sixty keystrokes exceed each limit tested, so the length that results is the limit itself.
    for (int i = 0; i < 60; ++i) WinSendMsg(field, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT('x', 0));
    return text(id).size();
  };
  EXPECT_EQ(typed(201), 40u);
  EXPECT_EQ(typed(203), 32u);  // 203 comes after the end of the list: the default limit stays
  EXPECT_TRUE(SetTextLimit(dialog, 203, 5));
  EXPECT_EQ(typed(203), 5u);
}

TEST_F(MiscTest, ScrollBarPosition) {
  HWND scroll = control(WC_SCROLLBAR, 60, SBS_HORZ, 0, 0, 200, 16);
  SetScrollRange(scroll, 0, 100, 40);
  EXPECT_EQ(QueryScrollPos(scroll), 40);
  SetScrollPos(scroll, 70);
  EXPECT_EQ(QueryScrollPos(scroll), 70);
  // A negative position must come back signed: -20 in 16 bits is 0xFFEC, which read as unsigned
  // would be 65516.
  SetScrollRange(scroll, -50, 50, -20);
  EXPECT_EQ(QueryScrollPos(scroll), -20);
}

TEST_F(MiscTest, GroupsOfControlsByIdUpToZero) {
  for (ULONG id : {81u, 82u, 83u}) control(WC_STATIC, id);
  auto states = [&](BOOL (*query)(HWND)) {
    std::string s;
    for (ULONG id : {81u, 82u, 83u}) s += query(WinWindowFromID(dialog, id)) ? '1' : '0';
    return s;
  };
  EnableDialogItems(dialog, 0);
  DisableDialogItems(dialog, 0, 81);  // nothing behind the end of the list counts
  EXPECT_EQ(states(WinIsWindowEnabled), "111");
  // No control has id 999. It is passed over and does not end the list, so 83 is still disabled.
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
