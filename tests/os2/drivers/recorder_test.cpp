// Record mode on a made-up window tree: what each input becomes in the script.
#include "os2/drivers/recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "os2/drivers/keys.h"
#include "os2/drivers/script.h"
#include "os2/win.h"

namespace os2::drivers {
namespace {

// The windows a recorder looks at; input is only recorded, never delivered.
class FakeDesktop : public Desktop {
 public:
  std::vector<WindowInfo> all;
  std::vector<WindowInfo> windows() override { return all; }
  bool deliver(HWND, ULONG, MPARAM, MPARAM, std::chrono::milliseconds) override { return true; }
  HWND windowAt(POINTL point, POINTL* local) override {
    *local = point;
    return NULLHANDLE;
  }
  HWND activeWindow() override { return NULLHANDLE; }
  bool whenSettled(std::chrono::milliseconds, const std::function<void()>& then) override {
    then();
    return true;
  }
  std::vector<IconInfo> iconList;
  std::vector<IconInfo> icons() override { return iconList; }
  unsigned long changes() override { return 0; }  // the windows never change by themselves
  void waitForChange(unsigned long, std::chrono::steady_clock::time_point) override {}
  WindowInfo& add(HWND hwnd, HWND parent, const char* className, ULONG id, const char* text, RECTL rect) {
    WindowInfo info;
    info.hwnd = hwnd;
    info.parent = parent;
    info.className = className;
    info.frameLike = info.className == "dialog" || info.className == "frame";
    info.id = id;
    info.text = text;
    info.visible = info.enabled = true;
    info.rect = rect;
    all.push_back(info);
    return all.back();
  }
  WindowInfo& at(HWND hwnd) {
    for (auto& w : all)
      if (w.hwnd == hwnd) return w;
    return all.front();
  }
};

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/recorder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // A file that cannot be opened reads as an empty string, so a missing recording shows up as a
  // failed comparison.
  std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir_;
};

void key(Recorder& r, FakeDesktop& d, HWND target, const KeyStroke& k) {
  r.input(d, target, WM_CHAR, k.mp1(), k.mp2());
}
void click(Recorder& r, FakeDesktop& d, HWND target, SHORT x = 2, SHORT y = 3) {
  r.input(d, target, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), nullptr);
  r.input(d, target, WM_BUTTON1UP, MPFROM2SHORT(x, y), nullptr);  // not a step of its own
}

TEST_F(RecorderTest, InputBecomesStepsAimedAtControls) {
  FakeDesktop d;
  d.add(1, 0, "dialog", 300, "Options", {100, 100, 400, 300});
  d.add(2, 1, "entryfield", 10, "C:\\OLD", {110, 250, 300, 270});
  d.add(3, 1, "entryfield", 11, "", {110, 220, 300, 240});
  d.add(4, 1, "button", 1, "~Cancel", {110, 110, 160, 130});
  d.add(5, 1, "button", 5, "Help", {170, 110, 220, 130});
  d.add(6, 1, "button", 6, "Help", {230, 110, 280, 130});
  d.add(7, 1, "static", 20, "Path:", {110, 280, 200, 290});
  d.add(8, 1, "menu", 30, "", {100, 290, 400, 300}).items = {{31, "~Open", {0, 0, 40, 10}},
                                                             {32, "~About...", {40, 0, 90, 10}}};
  d.add(9, 0, "messagebox", 0, "", {150, 150, 250, 200});
  d.add(10, 9, "static", 0, "Sure?\nReally.", {160, 180, 240, 190});  // a line end no script line holds
  d.add(11, 9, "button", MBID_NO, "~No", {160, 160, 200, 170});

  const std::string path = dir_ + "/recorded.script";
  Recorder r(path);
  std::string reason;
  ASSERT_TRUE(r.start(&reason)) << reason;

  click(r, d, 2);  // into the first field, then edit its end
  KeyStroke end, back, tab, enter;
  keyNamed("End", &end);
  keyNamed("Backspace", &back);
  keyNamed("Tab", &tab);
  keyNamed("Enter", &enter);
  key(r, d, 2, end);
  key(r, d, 2, characterKey('X'));
  d.at(2).text = "C:\\OLDX";
  key(r, d, 2, tab);  // the focus moves on: the typing is written
  key(r, d, 3, characterKey('a'));
  d.at(3).text = "a \"b\"";
  click(r, d, 4);
  click(r, d, 2);  // in and out again with nothing typed
  key(r, d, 2, back);
  d.at(2).text = "NEW";
  key(r, d, 2, enter);
  click(r, d, 5);
  click(r, d, 7, 4, 5);  // no control a script aims at: a point of the dialog
  r.input(d, 8, MM_SELECTITEM, MPFROM2SHORT(31, FALSE), nullptr);
  key(r, d, 4, {KC_VIRTUALKEY, 0, VK_F1});
  key(r, d, 4, {KC_CHAR | KC_KEYUP, 'q', 0});  // a release: no step
  click(r, d, 8, 50, 5);                       // the menu bar's second item, by the mouse
  click(r, d, 8, 200, 5);                      // the bar beyond its items: nothing chosen
  // The system menu: a pop-up the dialog owns, which chooses on the release.
  WindowInfo& popup = d.add(12, 0, "menu", FID_SYSMENU, "", {100, 200, 180, 240});
  popup.owner = 1;
  popup.items = {{SC_MINIMIZE, "Mi~nimize\tAlt+F9", {0, 20, 80, 40}},
                 {SC_CLOSE, "~Close\tAlt+F4", {0, 0, 80, 20}}};
  r.input(d, 12, WM_BUTTON1DOWN, MPFROM2SHORT(5, 30), nullptr);
  r.input(d, 12, WM_BUTTON1UP, MPFROM2SHORT(5, 10), nullptr);  // pressed on one item, released on another
  d.all.pop_back();
  click(r, d, 3);  // into the second field, nothing typed, then away: no step
  click(r, d, 2);  // into the first, nothing typed, and a key for it: the click gave it the focus
  key(r, d, 2, enter);
  key(r, d, 2, {KC_VIRTUALKEY | KC_ALT, 0, VK_F1 + 8});
  key(r, d, 2, loneAlt());                              // to the menu bar
  key(r, d, 2, {KC_VIRTUALKEY | KC_SHIFT, 0, VK_END});  // selects in the field: typing, not a step
  key(r, d, 2, characterKey(0x81));                     // a character no key name gives
  click(r, d, 11);
  r.input(d, 1, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
  r.input(d, 1, WM_COMMAND, MPFROMSHORT(77), nullptr);
  r.input(d, 1, WM_CLOSE, nullptr, nullptr);  // the X window's close button

  std::string recorded = readFile(path);
  EXPECT_EQ(recorded,
            "# Recorded with OS2_RECORD; replay it with OS2_SCRIPT (see docs/script.md).\n"
            "timeout 10\n"
            "wait window \"Options\"\n"
            "type 10 \"X\"\n"
            "key Tab\n"
            "type 11 \"a \"\"b\"\"\"\n"
            "press \"Cancel\"\n"
            "clear 10\n"
            "type 10 \"NEW\"\n"
            "key Enter\n"
            "press id 5\n"
            "click 14 185\n"
            "menu \"Open\"\n"
            "key F1\n"
            "menu \"About...\"\n"
            "menu \"Close\"\n"
            "focus 10\n"
            "key Enter\n"
            "key Alt+F9\n"
            "key Alt\n"
            "wait msgbox \"Sure?\"\n"
            "reply no\n"
            "wait window \"Options\"\n"
            "close\n"
            "post 77\n"
            "close\n");
  std::vector<Step> steps;
  std::string error;
  EXPECT_TRUE(parseScript(recorded, &steps, &error)) << error;
  ASSERT_GT(steps.size(), 5u);
  EXPECT_EQ(steps[4].words, (std::vector<std::string>{"11", "a \"b\""}));
}

// A double click on an icon is the object opened, in a folder window or on
// the desktop; the click before it, as a person's first, selects.
TEST_F(RecorderTest, ADoubleClickOnAnIconOpensItsObject) {
  FakeDesktop d;
  d.add(1, 0, "desktop", 0, "", {0, 0, 1024, 768});  // the desktop's own window: no frame holds it
  d.add(2, 0, "frame", 32777, "Vandrel", {300, 300, 600, 500});
  d.add(3, 2, "folder", 32776, "", {304, 304, 596, 480});
  d.iconList = {{NULLHANDLE, "Vandrel", {20, 700, 92, 760}}, {3, "Readme", {320, 400, 380, 460}}};
  const std::string path = dir_ + "/recorded.script";
  Recorder r(path);
  ASSERT_TRUE(r.start(nullptr));
  auto doubleClick = [&](HWND target, SHORT x, SHORT y) {
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP})
      r.input(d, target, msg, MPFROM2SHORT(x, y), nullptr);
  };
  doubleClick(1, 50, 730);   // the folder's icon on the desktop
  doubleClick(3, 40, 120);   // Readme in the folder window (at 344, 424 on the screen)
  doubleClick(3, 200, 20);   // the folder window beside its icons: nothing opened
  doubleClick(1, 500, 100);  // the bare desktop: nothing
  EXPECT_EQ(readFile(path),
            "# Recorded with OS2_RECORD; replay it with OS2_SCRIPT (see docs/script.md).\n"
            "timeout 10\n"
            "open \"Vandrel\"\n"
            "wait window \"Vandrel\"\n"
            "click 44 124\n"
            "open \"Readme\"\n"
            "doubleclick 204 24\n");
}

// The time-out allows for the slowest wait: from an input to the window it brought.
TEST_F(RecorderTest, TimeoutGrowsWithTheSlowestWait) {
  FakeDesktop d;
  d.add(1, 0, "dialog", 300, "Options", {100, 100, 400, 300});
  d.add(2, 1, "button", 1, "OK", {110, 110, 160, 130});
  const std::string path = dir_ + "/recorded.script";
  Recorder r(path);
  // The reason is optional, so a null pointer is accepted here.
  ASSERT_TRUE(r.start(nullptr));
  click(r, d, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1900));  // the installation takes its time
  r.seen({Event::Kind::messageBox, "Done", "Finished", 0});
  // This event comes right after the message box and must neither add a wait nor spoil the time
  // already measured.
  r.seen({Event::Kind::textChanged, "Options", "99%", 1539});  // not a window that appears
  std::string recorded = readFile(path);
  size_t at = recorded.find("\ntimeout ");
  // Searching with the line break finds the word only at the start of a line. The pattern has nine
  // characters, so the number begins at at + 9.
  ASSERT_NE(at, std::string::npos) << recorded;
  // 3 x 1.9 + 5 is 10.7, which rounds up to 11 and so exceeds the 10 a recording starts with. A
  // slow machine can only make the wait longer, hence no upper bound.
  EXPECT_GE(std::atoi(recorded.c_str() + at + 9), 11) << recorded;  // 3 x 1.9 s + 5 s, at least
}

// A link where the recording goes is replaced, never written through.
TEST_F(RecorderTest, WritesAFileOfItsOwnOrRefuses) {
  Recorder nowhere(dir_ + "/no/such/dir/recorded.script");
  std::string reason;
  EXPECT_FALSE(nowhere.start(&reason));
  EXPECT_NE(reason.find("cannot write the recording"), std::string::npos) << reason;

  std::ofstream(dir_ + "/precious") << "keep me";
  // The target is relative to the link's own directory, so the link leads to the file just
  // written.
  std::filesystem::create_symlink("precious", dir_ + "/recorded.script");
  Recorder r(dir_ + "/recorded.script");
  ASSERT_TRUE(r.start(&reason)) << reason;
  EXPECT_EQ(readFile(dir_ + "/precious"), "keep me");
  // symlink_status looks at the entry itself; a plain status would follow a link and report a
  // regular file in either case.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_ + "/recorded.script")));
  // No file with the .part ending may remain beside the recording once start has returned, though
  // the recorder is still in use.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/recorded.script.part"));
}

}  // namespace
}  // namespace os2::drivers
