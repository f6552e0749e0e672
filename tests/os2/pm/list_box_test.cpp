// The list box, as far as the library's helpers use it: sorted insertion,
// one selection, item texts.
#include <cstring>

#include "pm_fixture.h"

namespace {

using pmtest::PmTest;

class ListBoxTest : public PmTest {
 protected:
  HWND list_ = NULLHANDLE;
  void SetUp() override {
    PmTest::SetUp();
    list_ = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 100, 100, NULLHANDLE, HWND_TOP, 1, nullptr,
                            nullptr);
  }
  void TearDown() override {
    WinDestroyWindow(list_);
    PmTest::TearDown();
  }
  SHORT send(ULONG msg, MPARAM mp1, MPARAM mp2 = nullptr) {
    return SHORT(SHORT1FROMMR(WinSendMsg(list_, msg, mp1, mp2)));
  }
  std::string item(SHORT index, USHORT length = 64) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    buffer[63] = 0;
    send(LM_QUERYITEMTEXT, MPFROM2SHORT(index, length), buffer);
    return buffer;
  }
};

TEST_F(ListBoxTest, SortedInsertionSelectionAndTexts) {
  for (const char* name : {"delta", "Alpha", "charlie", "bravo"}) {
    send(LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_SORTASCENDING)), const_cast<char*>(name));
  }
  EXPECT_EQ(send(LM_QUERYITEMCOUNT, nullptr), 4);
  EXPECT_EQ(item(0), "Alpha");  // letters compare without case
  EXPECT_EQ(item(3), "delta");
  EXPECT_EQ(item(2, 4), "cha");  // at most length - 1 characters and the zero
  EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST))), LIT_NONE);
  EXPECT_TRUE(send(LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)));
  EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST))), 2);
  send(LM_INSERTITEM, MPFROMSHORT(0), const_cast<char*>("aardvark"));  // the selection moves with its item
  EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST))), 3);
  EXPECT_FALSE(send(LM_SELECTITEM, MPFROMSHORT(99), MPFROMSHORT(TRUE)));
  EXPECT_EQ(item(99), std::string(63, 'x'));  // nothing written for an item that does not exist
  send(LM_DELETEALL, nullptr);
  EXPECT_EQ(send(LM_QUERYITEMCOUNT, nullptr), 0);
  EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_FIRST))), LIT_NONE);
}

}  // namespace
