// The support module's window routines against real windows, and its message
// box as a person sees it (through the headless driver's transcript).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "any_driver.h"
#include "install/expansion_notice.h"
#include "install/misc.h"
#include "lzss/decoder/comp.h"
#include "os2/os2.h"
#include "os2/res.h"
#include "support/temp_prefix.h"

namespace {

using ::testing::ExitedWithCode;

// Runs the support module's centring, icon and font routines on real windows, and its message
// boxes in child processes whose transcript is read afterwards. WindowRoutinesTest owns one PM
// session per test and destroys the windows that frame() has recorded. MessageBoxTest starts no PM
// in the parent: useScript sets the environment, the child starts PM and answers the boxes, and
// the parent then compares the transcript. The script must therefore be in place before the child
// starts.
class WindowRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = initializeWithAnyDriver();
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  // This runs even after a failed assertion in SetUp, hence the test of hmq_. Windows go before
  // the queue and the queue before the anchor block, the reverse of their creation.
  void TearDown() override {
    for (HWND window : windows_) WinDestroyWindow(window);
    if (hmq_) WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  // Style 0 leaves WS_VISIBLE out, so the window starts hidden; the check that centring does not
  // show a window relies on that.
  HWND frame(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
    HWND window =
        WinCreateWindow(parent, WC_FRAME, "test", 0, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    EXPECT_NE(window, NULLHANDLE);
    windows_.push_back(window);
    return window;
  }

  static SWP position(HWND window) {
    SWP swp{};
    WinQueryWindowPos(window, &swp);
    return swp;
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  std::vector<HWND> windows_;
};

TEST_F(WindowRoutinesTest, CentringMovesWithoutResizingOrShowing) {
  struct Case {
    const char* name;
    RECTL rectangle;
    LONG cx, cy;
    LONG x, y;
  };
  // CenterWinInRect puts x 5 units left of the true centre and leaves y centred. First case: (101
  // - 40) / 2 = 30, less 5 is 25, and (61 - 21) / 2 = 20. Third case: 200 + (200 - 50) / 2 - 5 =
  // 270. A window larger than the rectangle gets negative coordinates: (10 - 100) / 2 - 5 = -50.
  const Case inRect[] = {
      {"5 units left of the centre", {0, 0, 101, 61}, 40, 21, 25, 20},
      {"larger than the rectangle", {0, 0, 10, 10}, 100, 50, -50, -20},
      {"away from the origin", {200, 100, 400, 300}, 50, 50, 270, 175},
  };
  for (const Case& c : inRect) {
    // Position 7,7 is no case's expected result, so a window that was never moved fails the
    // checks.
    HWND window = frame(HWND_DESKTOP, 7, 7, c.cx, c.cy);
    EXPECT_EQ(CenterWinInRect(window, c.rectangle), TRUE) << c.name;
    SWP swp = position(window);
    EXPECT_EQ(swp.x, c.x) << c.name;
    EXPECT_EQ(swp.y, c.y) << c.name;
    EXPECT_EQ(swp.cx, c.cx) << c.name;
    EXPECT_EQ(swp.cy, c.cy) << c.name;
    EXPECT_FALSE(WinIsWindowVisible(window)) << c.name;
  }

  // The halves 99.5 and 74.5 are rounded toward zero.
  HWND reference = frame(HWND_DESKTOP, 100, 100, 300, 200);
  HWND window = frame(HWND_DESKTOP, 0, 0, 101, 51);
  EXPECT_EQ(CenterWinInWin(window, reference), TRUE);
  EXPECT_EQ(position(window).x, 199);
  EXPECT_EQ(position(window).y, 174);
  HWND wide = frame(HWND_DESKTOP, 0, 0, 401, 201);
  EXPECT_EQ(CenterWinInWin(wide, reference), TRUE);
  EXPECT_EQ(position(wide).x, 50);  // 100 + (300 - 401) / 2, toward zero
  // Here 100 + (200 - 201) / 2 is 100 because -0.5 becomes 0. Rounding down would give 99, and 49
  // for x. Unlike CenterWinInRect, this routine does not shift x by 5.
  EXPECT_EQ(position(wide).y, 100);

  SWP desktop = position(HWND_DESKTOP);
  HWND main = frame(HWND_DESKTOP, 0, 0, 200, 100);
  EXPECT_EQ(CenterWinInParent(main), TRUE);
  EXPECT_EQ(position(main).x, desktop.x + (desktop.cx - 200) / 2);
  EXPECT_EQ(position(main).y, desktop.y + (desktop.cy - 100) / 2);
}

TEST_F(WindowRoutinesTest, CentringAStaleWindowFails) {
  HWND window = frame(HWND_DESKTOP, 0, 0, 10, 10);
  WinDestroyWindow(window);
  // The handle is already destroyed, so it is taken off the list before TearDown would destroy it
  // again.
  windows_.clear();
  EXPECT_EQ(CenterWinInRect(window, RECTL{0, 0, 100, 100}), FALSE);
}

TEST_F(WindowRoutinesTest, SetDialogIconLoadsThePointerOrLeavesTheFrameAlone) {
  // The installer's own icon, as a pointer resource of a module of its own.
  const char* sourceDir = std::getenv("OS2_TEST_SOURCE_DIR");
  std::ifstream file(std::string(sourceDir ? sourceDir : ".") + "/install/resources/vandrel.ico",
                     std::ios::binary);
  // The resource definition points into this string, and the module is not unregistered at the end
  // of the test. Static storage keeps both at valid addresses; assign fills the string anew if the
  // test is repeated.
  static std::string icon;
  icon.assign(std::istreambuf_iterator<char>(file), {});
  ASSERT_FALSE(icon.empty()) << "the icon resource is missing";
  static RESOURCEDEF resource;
  resource = {RT_POINTER, 256, icon.data(), static_cast<ULONG>(icon.size())};
  const HMODULE module = 0x4d49;
  ASSERT_TRUE(WinRegisterResources(module, &resource, 1));

  HWND window = frame(HWND_DESKTOP, 0, 0, 100, 100);
  // The frame itself is asked for its icon, so the checks do not depend on what SetDialogIcon
  // returns.
  auto iconOf = [&] {
    return static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(window, WM_QUERYICON, MPVOID, MPVOID)));
  };
  EXPECT_EQ(SetDialogIcon(window, module, 256), 0u);
  HPOINTER loaded = iconOf();
  EXPECT_NE(loaded, NULLHANDLE);
  EXPECT_EQ(SetDialogIcon(window, module, 999), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(iconOf(), loaded) << "a pointer that cannot be loaded changes nothing";
  EXPECT_EQ(SetDialogIcon(window, module, 0), 0u);
  EXPECT_EQ(iconOf(), NULLHANDLE) << "ID 0 removes the icon";
}

TEST_F(WindowRoutinesTest, QueryFontMetricsGivesTheWindowsFont) {
  HWND window = frame(HWND_DESKTOP, 0, 0, 100, 100);
  // The starting values of -1 fail every check below, so a metric that is not filled in cannot
  // pass.
  SHORT emInc = -1, baselineExt = -1, descender = -1;
  QueryFontMetrics(window, &emInc, &baselineExt, &descender);
  EXPECT_GT(emInc, 0);
  EXPECT_GT(baselineExt, descender);
  EXPECT_GE(descender, 0);
}

// The message boxes run in a fresh process with the headless driver, whose
// transcript this test reads. The child re-runs the test from its start, so
// it finds the paths that the parent chose in its environment.
class MessageBoxTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    // In the child the variable is already set, so it takes the parent's directory. Otherwise it
    // would write its transcript where the parent does not look.
    if (const char* dir = std::getenv("MISC_TEST_DIR")) {
      dir_ = dir;
    } else {
      char name[] = "/tmp/misc-window-test-XXXXXX";
      ASSERT_NE(mkdtemp(name), nullptr);
      dir_ = name;
      setenv("MISC_TEST_DIR", name, 1);
    }
    // The threadsafe style executes the test program again instead of only forking it, so the
    // child does not inherit PM state from earlier window tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // Only the parent gets here: the child ends inside its statement.
  void TearDown() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    std::error_code error;
    // The overload with an error code does not throw, so a failed removal cannot keep the rest of
    // the cleanup from running.
    std::filesystem::remove_all(dir_, error);
    unsetenv("MISC_TEST_DIR");
    TempPrefix::TearDown();
  }

  // The child's environment: the script replies OK to every box it waits for.
  void useScript(const std::string& script) {
    std::ofstream(dir_ + "/script") << script;
    // The child passes through here too before it reaches its statement. It writes the same script
    // again and removes only an old transcript, since its PM has not started yet.
    std::remove((dir_ + "/transcript").c_str());
    setenv("OS2_DISPLAY", "headless", 1);
    setenv("OS2_SCRIPT", (dir_ + "/script").c_str(), 1);
    setenv("OS2_TRANSCRIPT", (dir_ + "/transcript").c_str(), 1);
  }
  // The variables belong to the whole process, so they are removed once the child has ended, or
  // later tests would start PM with the headless driver and this script.
  void dropScript() {
    unsetenv("OS2_DISPLAY");
    unsetenv("OS2_SCRIPT");
    unsetenv("OS2_TRANSCRIPT");
  }
  std::string transcript() const {
    std::ifstream in(dir_ + "/transcript");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void startPm() {
    HAB hab = WinInitialize(0);
    // Status 3 marks a failed start, distinct from the 2 for a wrong reply and from the statuses
    // the tests expect.
    if (!hab || !WinCreateMsgQueue(hab, 0)) _exit(3);
  }

  std::string dir_;
};

TEST_F(MessageBoxTest, InsMsgShowsTheWholeFormattedText) {
  useScript(
      "timeout 20\nwait msgbox \"Information...\"\nreply ok\nwait msgbox \"Information...\"\nreply ok\n");
  // A child that hangs is killed by its alarm. Death by signal is not an exit with status 0, so it
  // fails the test instead of blocking it.
  EXPECT_EXIT(
      {
        alarm(60);
        startPm();
        if (InsMsg(HWND_DESKTOP, "Error %u creating directory '%s'", 112u, "C:\\VNDRL") != MBID_OK) _exit(2);
        std::string longer = "C:\\" + std::string(600, 'x');
        if (InsMsg(HWND_DESKTOP, "%s|%s", longer.c_str(), longer.c_str()) != MBID_OK) _exit(2);
        _exit(0);
      },
      ExitedWithCode(0), "");
  dropScript();
  std::string longer = "C:\\\\" + std::string(600, 'x');  // as the transcript writes it
  EXPECT_NE(
      transcript().find("msgbox \"Information...\" \"Error 112 creating directory 'C:\\\\VNDRL'\" 0x0000\n"
                        "reply \"Information...\" ok\n"),
      std::string::npos)
      << transcript();
  // The text is 603 + 1 + 603 = 1207 characters long, so a message cut at a smaller fixed size
  // would not be found.
  EXPECT_NE(transcript().find("\"" + longer + "|" + longer + "\""), std::string::npos)
      << "the text is not cut";
}

TEST_F(MessageBoxTest, ASevereExpansionErrorIsShownAndEndsTheProcessWithStatusOne) {
  useScript("timeout 20\nwait msgbox \"Information...\"\nreply ok\n");
  // Status 1 has to come from within CopyExpand: if it returned, the statement would end with 0.
  // The error box is installed before that call so that the failure has a window to appear in.
  EXPECT_EXIT(
      {
        alarm(60);
        startPm();
        useExpansionErrorBox();
        writeHostFile(hostC("CUT.EX_"), std::string("\xA0\xD0\x80", 3));
        CopyExpand("C:\\CUT.EX_", "C:\\CUT.EXE");
        _exit(0);
      },
      ExitedWithCode(1), "");
  dropScript();
  // The reply line directly after the box shows that the process waited for the answer before it
  // ended.
  EXPECT_NE(transcript().find("msgbox \"Information...\" \"Severe file expansion error!\" 0x0000\n"
                              "reply \"Information...\" ok\n"),
            std::string::npos)
      << transcript();
}

}  // namespace
