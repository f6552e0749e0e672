// Buttons: a push button's command goes to its owner, posted; check boxes
// keep their state; scroll bars keep their position within the range.
#include <map>
#include <vector>

#include "os2/gpi/screen.h"
#include "os2/pm/paint.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

std::vector<std::pair<ULONG, ULONG>> heard;  // message, mp1

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND || msg == WM_CONTROL || msg == WM_SYSCOMMAND)
    heard.emplace_back(msg, LONGFROMMP(mp1));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ButtonTest : public PmTest {
 protected:
  HWND owner_ = NULLHANDLE;
  void SetUp() override {
    // The base class comes first because registering the class needs its hab_. TearDown goes the
    // other way and destroys the owner while the base is still set up.
    PmTest::SetUp();
    heard.clear();
    WinRegisterClass(hab_, "Owner", ownerProc, 0, 0);
    owner_ = WinCreateWindow(HWND_DESKTOP, "Owner", "", WS_VISIBLE, 0, 0, 300, 100, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
  }
  void TearDown() override {
    WinDestroyWindow(owner_);
    PmTest::TearDown();
  }
  HWND button(ULONG style, ULONG id) {
    // The owner is also the parent. All buttons of a test share one rectangle, so clicks are told
    // apart by the handle given to clickAt, not by place.
    return WinCreateWindow(owner_, WC_BUTTON, "~Go", WS_VISIBLE | style, 0, 0, 50, 20, owner_, HWND_TOP, id,
                           nullptr, nullptr);
  }
};

TEST_F(ButtonTest, ClicksBecomeCommandsOfTheOwner) {
  HWND push = button(BS_PUSHBUTTON, 11);
  HWND sys = button(BS_PUSHBUTTON | BS_SYSCOMMAND, SC_CLOSE);
  HWND check = button(BS_AUTOCHECKBOX, 13);
  HWND off = button(BS_PUSHBUTTON | WS_DISABLED, 14);
  // The input comes from a second thread while this one keeps handling messages, which the buttons
  // need in order to react.
  std::thread user([&] {
    for (HWND b : {push, sys, check, off}) clickAt(b, 5, 5);
    pressKey(push, "Space");
  });
  joinPumping(user);
  // Commands are posted and may still be queued when the user thread has ended. If fewer than four
  // arrive in half a second, the comparison below shows which are missing.
  pumpUntil([] { return heard.size() >= 4; }, std::chrono::milliseconds(500));
  // WM_CONTROL carries the id in the low word and the notification in the high word. The last
  // entry comes from the Space key, which works the push button like a click.
  std::vector<std::pair<ULONG, ULONG>> expected = {
      {WM_COMMAND, 11}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_CONTROL, MAKEULONG(13, BN_CLICKED)}, {WM_COMMAND, 11}};
  EXPECT_EQ(heard, expected);  // nothing from the disabled one
  // The box set its own check on the click; nobody sent it BM_SETCHECK before.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(2), nullptr)),
            1);  // answers the old state
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 2);
}

TEST_F(ButtonTest, ScrollBarsKeepThePositionInTheRange) {
  HWND bar = WinCreateWindow(owner_, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 16, 100, owner_, HWND_TOP,
                             20, nullptr, nullptr);
  // The position is 5 in a range of 0 to 10.
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 10));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), 5);
  WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(50), nullptr);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), 10);
  // As an unsigned word -3 is 65533. The bar has to read it as signed to stop at 0; read as
  // unsigned it would end at 10.
  WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(USHORT(-3)), nullptr);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), 0);
  // The first value of the range is in the low word, the last in the high word, and positions
  // outside it have not widened it.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, SBM_QUERYRANGE, nullptr, nullptr)), MAKEULONG(0, 10));
}

// The default emphasis (a black frame) is on the focused push button, and on
// the BS_DEFAULT one while the focus is elsewhere; the focused one alone
// shows a dotted line around its text.
TEST_F(ButtonTest, TheFocusedPushButtonShowsTheFocusAndTheDefaultEmphasis) {
  auto place = [&](ULONG style, LONG x) {
    return WinCreateWindow(owner_, WC_BUTTON, "~Go", WS_VISIBLE | WS_TABSTOP | style, x, 10, 60, 24, owner_,
                           HWND_TOP, 1, nullptr, nullptr);
  };
  HWND first = place(BS_PUSHBUTTON | BS_DEFAULT, 10);
  HWND second = place(BS_PUSHBUTTON, 100);
  const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  // The top-left corner of the button's frame, and black pixels inside its edges.
  auto emphasised = [&](LONG x) { return screen.pixel(x, 10 + 23) == 0x000000; };
  auto dotted = [&](LONG x) {
    int black = 0;
    for (LONG px = x + 3; px < x + 57; ++px) {
      for (LONG py = 13; py < 31; ++py) black += screen.pixel(px, py) == 0x000000;
    }
    return black;
  };
  struct Case {
    const char* name;
    HWND focus;
    bool firstEmphasised, secondEmphasised;
  };
  const Case cases[] = {
      {"on the other push button", second, false, true},
      {"on the default one", first, true, false},
      {"on no push button", owner_, true, false},
  };
  std::map<HWND, int> inkOf;  // the black inside each button, with the focus
  for (const Case& c : cases) {
    WinSetFocus(HWND_DESKTOP, c.focus);
    ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); })) << c.name;
    EXPECT_EQ(emphasised(10), c.firstEmphasised) << c.name;
    EXPECT_EQ(emphasised(100), c.secondEmphasised) << c.name;
    if (c.focus != owner_) inkOf[c.focus] = c.focus == first ? dotted(10) : dotted(100);
    if (c.focus == owner_) {
      // Without the focus the text alone is black: less than with the dotted line.
      EXPECT_LT(dotted(10), inkOf[first]) << c.name;
      EXPECT_LT(dotted(100), inkOf[second]) << c.name;
    }
  }
}

}  // namespace
