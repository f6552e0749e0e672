// The entry field: typing, editing keys, the text limit and read-only.
#include <algorithm>
#include <atomic>

#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

// Each test gets a fresh entry field and works it by key presses alone, then compares the text it
// holds. keys() presses the keys from a second thread while the test thread, which created the
// window, pumps messages until that thread ends. So text() reads the field after the presses are
// done, and failures show up as a wrong string.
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
  // For example "abc" with Left, Left leaves the cursor after the "a", so Backspace removes the
  // "a" and "bc" remains.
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
  // Empties the recorder, so that the alarms counted below come from these five keys.
  Recorder::instance().take();
  keys({"a", "b", "c", "d", "e"});
  EXPECT_EQ(text(), "abc");
  auto lines = Recorder::instance().take();
  // With a limit of 3 the "d" and the "e" are refused, one alarm for each.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "alarm warning"), 2);
  // The default limit is 32 characters.
  HWND other = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", 0, 0, 0, 9, 9, NULLHANDLE, HWND_TOP, 1,
                               nullptr, nullptr);
  // keys() and text() work on entry_, so the new field stands in for it; swapping back lets
  // TearDown destroy the fixture's own window.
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

}  // namespace
