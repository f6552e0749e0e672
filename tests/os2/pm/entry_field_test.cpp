// The entry field: typing, editing keys, the text limit and read-only.
#include <algorithm>
#include <atomic>

#include "os2/gpi/screen.h"
#include "os2/pm/desktop_view.h"
#include "os2/pm/paint.h"
#include "os2/pm/painter.h"
#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

// Sends keys and mouse messages to one entry field as a user would, and checks its text, its
// selection and the pixels painted. The input comes from a second thread while the test's own
// thread, which created the window, handles messages in joinPumping; sending and pumping from one
// thread would leave nobody to answer. The field is at the desktop's origin, so its window
// coordinates are also screen coordinates, which the pixel test relies on.
class EntryFieldTest : public PmTest {
 protected:
  HWND entry_ = NULLHANDLE;
  void SetUp() override {
    PmTest::SetUp();
    entry_ = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", WS_VISIBLE | ES_AUTOSCROLL, 0, 0, 200, 20,
                             NULLHANDLE, HWND_TOP, 10, nullptr, nullptr);
  }
  void TearDown() override {
    WinDestroyWindow(entry_);
    PmTest::TearDown();
  }
  // Works on whatever window entry_ holds at the time, as text() does, which lets a test point
  // both at another field for a while.
  void keys(const std::vector<std::string>& names) {
    std::thread user([&] {
      for (const auto& name : names) pressKey(entry_, name);
    });
    joinPumping(user);
  }
  std::string text() {
    char buffer[300];
    WinQueryWindowText(entry_, sizeof buffer, buffer);
    return buffer;
  }
};

TEST_F(EntryFieldTest, KeysEditTheText) {
  struct Case {
    const char* start;
    std::vector<std::string> keys;
    const char* result;
  };
  // The field is reused, and setting the text starts each case afresh. With "abc" the cursor
  // starts at 3; two Lefts bring it to 1, so Backspace removes the "a" and leaves "bc".
  const Case cases[] = {
      {"", {"C", ":", "\\", "x"}, "C:\\x"},
      {"abc", {"Backspace"}, "ab"},  // a program's text puts the cursor at its end
      {"abc", {"Home", "Delete", "X"}, "Xbc"},
      {"abc", {"Left", "Left", "Backspace"}, "bc"},
      {"abc", {"Home", "Right", "Space"}, "a bc"},
      {"C:\\VNDRL", {"Home", "End", "Backspace", "Backspace"}, "C:\\VND"},
  };
  for (const Case& c : cases) {
    WinSetWindowText(entry_, c.start);
    keys(c.keys);
    EXPECT_EQ(text(), c.result) << "from '" << c.start << "'";
  }
}

TEST_F(EntryFieldTest, TheLimitStopsTypingAndSoundsTheAlarm) {
  WinSendMsg(entry_, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
  WinSetWindowText(entry_, "");
  // Drops what was recorded so far, so that only the alarms of this typing are counted: "d" and
  // "e" are beyond the limit of 3, one alarm each.
  Recorder::instance().take();
  keys({"a", "b", "c", "d", "e"});
  EXPECT_EQ(text(), "abc");
  auto lines = Recorder::instance().take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "alarm warning"), 2);
  // The default limit is 32 characters.
  HWND other = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", 0, 0, 0, 9, 9, NULLHANDLE, HWND_TOP, 1,
                               nullptr, nullptr);
  // From here keys() and text() act on the new field, whose limit was not set: 40 characters are
  // typed and 32 stay. The swap back lets TearDown destroy the original field.
  std::swap(other, entry_);
  keys(std::vector<std::string>(40, "z"));
  EXPECT_EQ(text().size(), 32u);
  std::swap(other, entry_);
  WinDestroyWindow(other);
}

TEST_F(EntryFieldTest, ReadOnlyTakesNoTyping) {
  WinSetWindowText(entry_, "keep");
  WinSendMsg(entry_, EM_SETREADONLY, MPFROMSHORT(TRUE), nullptr);
  keys({"x", "Backspace"});
  EXPECT_EQ(text(), "keep");
  EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(entry_, EM_QUERYREADONLY, nullptr, nullptr)));
}

// The selection, made by Shift and the arrows, a drag or a double click,
// shows in the highlight colours, and only there; typing replaces it.
TEST_F(EntryFieldTest, TheSelectionShowsInTheHighlightColours) {
  using os2::pm::desktopView;
  constexpr auto kWait = std::chrono::seconds(5);
  // Builds the WM_CHAR by hand to carry the Shift flag: a repeat count of 1, no scan code, no
  // character, just the virtual key.
  auto shiftKey = [&](USHORT vk) {
    return desktopView().deliver(entry_, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_SHIFT, 1, 0),
                                 MPFROM2SHORT(0, vk), kWait);
  };
  auto mouse = [&](ULONG msg, LONG x) {
    return desktopView().deliver(entry_, msg, MPFROM2SHORT(x, 10), nullptr, kWait);
  };
  struct Case {
    const char* name;
    std::function<void()> select;
    // Character offsets, the end exclusive: in "abc defg" the second word is 4 to 8, and equal
    // values mean that nothing is selected.
    USHORT from, to;
  };
  const Case cases[] = {
      {"Shift+Right three times from Home",
       [&] {
         pressKey(entry_, "Home");
         for (int i = 0; i < 3; ++i) shiftKey(VK_RIGHT);
       },
       0, 3},
      {"Shift+Home from the end", [&] { shiftKey(VK_HOME); }, 0, 8},
      {"a drag from the left edge to the far right",
       [&] {
         mouse(WM_BUTTON1DOWN, 1);
         mouse(WM_MOUSEMOVE, 60);
         mouse(WM_MOUSEMOVE, 190);
         mouse(WM_BUTTON1UP, 190);
       },
       0, 8},
      {"a double click on the second word",
       [&] {
         clickAt(entry_, 190, 10);
         mouse(WM_BUTTON1DBLCLK, 190);
         mouse(WM_BUTTON1UP, 190);
       },
       4, 8},
      {"End", [&] { pressKey(entry_, "End"); }, 8, 8},
  };
  const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
  for (const Case& c : cases) {
    // This also puts the cursor at the end, where the Shift+Home case starts from.
    WinSetWindowText(entry_, "abc defg");
    WinSetFocus(HWND_DESKTOP, entry_);
    std::thread user(c.select);
    joinPumping(user);
    MRESULT sel = WinSendMsg(entry_, EM_QUERYSEL, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), c.from) << c.name;
    EXPECT_EQ(SHORT2FROMMR(sel), c.to) << c.name;
    // The pixels are read only after painting has finished; otherwise they could still show the
    // previous case.
    ASSERT_TRUE(pumpUntil([] { return os2::pm::paintIdle(); })) << c.name;
    // The highlighted columns of the middle row inside the border, and white text inside them.
    LONG first = -1, last = -1;
    int whiteInside = 0;
    // The frame's columns are left out. Letters interrupt the highlight in this row, so first and
    // last mark its outer ends and not an unbroken run.
    for (LONG x = 1; x < 199; ++x) {
      if (screen.pixel(x, 10) != os2::pm::colour::kHighlight) continue;
      if (first < 0) first = x;
      last = x;
    }
    // Without any highlight first is -1, and the loop ends at once.
    for (LONG x = first; x >= 0 && x <= last; ++x) {
      for (LONG y = 2; y < 18; ++y) whiteInside += screen.pixel(x, y) == os2::pm::colour::kHighlightText;
    }
    if (c.from == c.to) {
      EXPECT_EQ(first, -1) << c.name;
      continue;
    }
    EXPECT_GE(first, 0) << c.name;
    EXPECT_GT(whiteInside, 0) << c.name;
    EXPECT_EQ(first <= 3, c.from == 0) << c.name << ": starts at " << first;  // the text starts at 2
    EXPECT_LT(last, 120) << c.name;  // the text is much shorter than the field
  }
  // Typing replaces the selection.
  std::thread user([&] {
    // The last case left the cursor at the end of "abc defg", so this selects all of it and the
    // single "x" must replace it whole.
    shiftKey(VK_HOME);
    pressKey(entry_, "x");
  });
  joinPumping(user);
  EXPECT_EQ(text(), "x");
}

}  // namespace
