// The installer on a real X server: an Xvfb of the test's own, input from
// xdotool as a person gives it, pictures taken from the X window.
#include <X11/cursorfont.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e/fixture.h"
#include "e2e/x11_feedback.h"
#include "e2e/x11_screen.h"
#include "os2/os2.h"
#include "support/xvfb.h"

namespace {

// Started with OS2_TEST_MSGBOX=<style>, this test program shows one message
// box of that style instead of running the tests, and ends with its reply.
const bool kIsMessageBoxProgram = [] {
  const char* style = std::getenv("OS2_TEST_MSGBOX");
  if (!style) return false;
  HAB hab = WinInitialize(0);
  if (!hab) _exit(1);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ULONG reply = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "The quick brown fox jumps over the lazy dog.",
                              "Message", 0, ULONG(std::strtoul(style, nullptr, 0)));
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  std::fflush(nullptr);
  _exit(int(reply));
}();

// How long a program may take to end once it knows it must.
#ifdef __SANITIZE_THREAD__
constexpr int kExitLimit = 5;  // the thread sanitizer's own teardown takes about a second
#else
constexpr int kExitLimit = 1;
#endif

const char kInstallDialog[] = "shown \"Select Installation Directory\"";
const char kNeverShown[] = "timeout 30\nwait window \"Never shown\"\n";

bool waitForFile(const std::string& path, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  struct stat info;
  while (stat(path.c_str(), &info) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

size_t count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A transcript less the lines of the progress, which depend on the machine's speed.
std::string withoutProgress(const std::string& transcript) {
  std::string out;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("text \"Installation Status\"")) out += line + "\n";
  }
  return out;
}

class X11 : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    startServer("1024x768x24");
  }

  void startServer(const std::string& screen, const std::vector<std::string>& extra = {}) {
    xvfb_.stop();
    if (std::string skip = startXServerWithInput(xvfb_, screen, extra); !skip.empty()) GTEST_SKIP() << skip;
  }

  // The installer (or `program`) on the X server, with a scripted user when
  // `script` is not empty; waits for its window.
  StartedInstaller start(const std::string& script = "", const std::string& hostDirectory = "",
                         const std::string& program = "") {
    InstallerOptions options;
    options.hostDirectory = hostDirectory.empty() ? medium_.host() : hostDirectory;
    options.script = script;
    options.x11Display = xvfb_.display();
    options.program = program;
    StartedInstaller started = startInstaller(options);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(window_ = findXWindow(xvfb_.display(), "")) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(window_, 0u) << "no X window";
    return started;
  }

  // Replays `script` headless in a prefix of its own on the same drives;
  // `inspect` looks into that prefix before it goes.
  InstallerRun replayInNewPrefix(const std::string& script,
                                 const std::function<void(const std::string& fresh)>& inspect = {}) {
    char pattern[] = "/tmp/os2-replay-XXXXXX";
    if (!mkdtemp(pattern)) {
      ADD_FAILURE() << "no directory for the replay";
      return {};
    }
    const std::string fresh = pattern;
    std::filesystem::copy_file(prefix() + "/drives", fresh + "/drives");
    setenv("OS2_PREFIX", fresh.c_str(), 1);
    InstallerOptions options;
    options.hostDirectory = medium_.host();
    options.script = script;
    InstallerRun replayed = runInstaller(options);
    setenv("OS2_PREFIX", prefix().c_str(), 1);
    if (inspect) inspect(fresh);
    std::filesystem::remove_all(fresh);
    return replayed;
  }

  // Waits until the transcript shows `line`, then until the window has settled.
  Picture see(const StartedInstaller& started, const std::string& line) {
    EXPECT_TRUE(waitForText(started.transcriptPath, line, 30)) << "never saw " << line;
    Picture picture;
    std::string why;
    EXPECT_TRUE(grabSettled(xvfb_.display(), window_, &picture, &why)) << why;
    return picture;
  }

  void keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(xdo(xvfb_.display(), args), 0);
  }
  void typeText(const std::string& text) {
    ASSERT_EQ(xdo(xvfb_.display(), {"type", "--delay", "40", text}), 0);
  }
  void click(int x, int y) {
    ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
  }
  void clickDefaultButton(const Picture& picture) {
    Box button;
    ASSERT_TRUE(defaultButton(picture, {0, 0, picture.width, picture.height}, &button))
        << "no default button";
    click(button.cx(), button.cy());
  }

  // An installation of a file that is not on the medium yet, by keys, up to
  // the worker's prompt for the disc; what the screen shows then.
  StartedInstaller startToTheDiscPrompt(Picture* prompt) {
    medium_.script("[BASE]\nLATE.DAT=\n");
    StartedInstaller run = start();
    see(run, kInstallDialog);
    keys({"Return"});
    see(run, "msgbox \"Warning\"");
    keys({"Return"});
    *prompt = see(run, "Insert disc in CDROM Drive");
    return run;
  }

  // The demo medium, with the debug log switched on.
  void useDemoMedium() {
    std::filesystem::path demo = std::filesystem::path(toolPath("")) / ".." / "media" / "demo";
    std::filesystem::copy(
        demo, medium_.host(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::string script = readHost(medium_.host() + "/setup.ini");
    size_t at = script.find("Debug=FALSE");
    ASSERT_NE(at, std::string::npos) << script;
    medium_.script(script.replace(at, 11, "Debug=1"));
  }

  Xvfb xvfb_;
  unsigned long window_ = 0;
};

TEST_F(X11, InstallsTheDemoMediumWithMouseAndKeys) {
  useDemoMedium();
  StartedInstaller run = start();
  clickDefaultButton(see(run, kInstallDialog));  // Install
  see(run, "msgbox \"Warning\"");
  keys({"Return"});                        // Yes: create C:\VNDRL
  clickDefaultButton(see(run, kSuccess));  // OK
  InstallerRun result = finishInstaller(run, 30);

  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::string source = std::string(std::getenv("OS2_TEST_SOURCE_DIR")) + "/media/demo/files/";
  for (const char* file : {"README", "VANDREL.EXE", "DATA/PART1.DAT", "DATA/PART2.DAT", "DATA/NOISE.BIN"}) {
    EXPECT_EQ(readHostFile(installed(file)), readHostFile(source + file)) << file;
  }
  std::string log = setupLog();
  EXPECT_NE(log.find("Selected base path: C:\\VNDRL\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Copy 'D:\\VANDREL.EXE' to 'C:\\VNDRL\\VANDREL.EXE'\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Copy 'D:\\DATA\\NOISE.BIN' to 'C:\\VNDRL\\DATA\\NOISE.BIN'\r\n"), std::string::npos)
      << log;
  auto objects = desktopObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].objectId, "<WP_VNDFOLDER>");
  EXPECT_EQ(objects[1].setup, "EXENAME=C:\\VNDRL\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL");
  EXPECT_EQ(objects[2].title, "Readme");
}

// Record mode sees real X input as it sees a script's: the recording of a
// person's keys and clicks replays headless to the same installation.
TEST_F(X11, RecordedKeysAndClicksReplayHeadless) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  const std::string recording = prefix() + "/x11.script";
  setenv("OS2_RECORD", recording.c_str(), 1);
  StartedInstaller run = start();
  unsetenv("OS2_RECORD");
  see(run, kInstallDialog);
  keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
        "BackSpace"});
  typeText("C:\\APPS");
  clickDefaultButton(see(run, kInstallDialog));  // Install
  see(run, "msgbox \"Warning\"");
  keys({"Return"});                        // Yes: create C:\APPS
  clickDefaultButton(see(run, kSuccess));  // OK
  InstallerRun first = finishInstaller(run, 30);
  ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
  const std::string objects = readHostFile(prefix() + "/desktop/objects.ini");

  const std::string recorded = readHostFile(recording);
  EXPECT_TRUE(
      contains(recorded,
               "wait window \"Select Installation Directory\"\nclear 1280\ntype 1280 \"C:\\APPS\"\n"
               "press \"Install\"\nwait msgbox \"Warning\"\nkey Enter\nwait msgbox \"Information...\"\n"
               "reply ok\n"))
      << recorded;

  InstallerRun replayed = replayInNewPrefix(recorded, [&](const std::string& fresh) {
    EXPECT_EQ(readHostFile(fresh + "/drive_c/APPS/README"), "x");
    EXPECT_EQ(readHostFile(fresh + "/desktop/objects.ini"), objects);
  });
  EXPECT_EQ(replayed.status, 0) << replayed.transcript << replayed.errors;
}

// What a person chose, recorded in the script's own steps: About chosen
// from the menu bar with the mouse, keys a script names (End, Alt+F9,
// Alt+F5, Alt alone), a click into the field. The recording replays headless to the
// same transcript.
TEST_F(X11, ARecordingOfMenuChoiceAndSystemKeysReplaysWithTheSameTranscript) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  const std::string recording = prefix() + "/x11.script";
  setenv("OS2_RECORD", recording.c_str(), 1);
  StartedInstaller run = start();
  unsetenv("OS2_RECORD");
  Picture shown = see(run, kInstallDialog);
  std::vector<Box> bars = titleBars(shown);
  ASSERT_FALSE(bars.empty());
  const Box main = bars.front();  // the main window's; its menu bar, with About first, is below it
  click(main.x0 + 20, main.y1 + 8);
  see(run, "shown \"About Vandrel for OS/2 Installation\"");
  keys({"Escape"});
  see(run, "destroyed \"About Vandrel for OS/2 Installation\"");
  std::vector<Box> dialogBars = titleBars(shown);
  const Box dialog = dialogBars.back();    // the path dialog's, the lowest
  click(dialog.x1 - 100, dialog.y1 + 57);  // into the entry field, right of its label
  keys({"End"});
  keys({"alt+F9"});  // minimises the main window
  see(run, "text \"Vandrel Install");
  keys({"alt+F5"});  // restores it
  see(run, "text \"Vandrel for OS/2 Installation\" 256 \"Vandrel for OS/2 Installation\"");
  keys({"alt", "Return"});  // Alt alone takes the keyboard to the menu bar, Enter chooses its first item
  const std::string aboutShown = "shown \"About Vandrel for OS/2 Installation\"";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (count(readHost(run.transcriptPath), aboutShown) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(count(readHost(run.transcriptPath), aboutShown), 2u) << "About did not show again";
  keys({"Escape"});
  // The path dialog was shown long ago: wait until the About box is gone again before looking for Install.
  const std::string aboutGone = "destroyed \"About Vandrel for OS/2 Installation\"";
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (count(readHost(run.transcriptPath), aboutGone) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(count(readHost(run.transcriptPath), aboutGone), 2u) << "About did not go again";
  clickDefaultButton(see(run, kInstallDialog));  // Install
  see(run, "msgbox \"Warning\"");
  keys({"Return"});                        // Yes: create C:\VNDRL
  clickDefaultButton(see(run, kSuccess));  // OK
  InstallerRun first = finishInstaller(run, 30);
  ASSERT_EQ(first.status, 0) << first.transcript << first.errors;

  const std::string recorded = readHostFile(recording);
  EXPECT_TRUE(contains(recorded, "menu \"About...\"\n")) << recorded;
  EXPECT_TRUE(contains(recorded, "key Alt+F9\n")) << recorded;
  EXPECT_TRUE(contains(recorded, "key Alt+F5\n")) << recorded;
  EXPECT_TRUE(contains(recorded, "key Alt\n")) << recorded;
  EXPECT_FALSE(contains(recorded, "click")) << recorded;
  EXPECT_FALSE(contains(recorded, "\"\"\n")) << recorded;           // no empty typing
  EXPECT_EQ(recorded.find("#", 1), std::string::npos) << recorded;  // nothing left out

  InstallerRun replayed = replayInNewPrefix(recorded);
  EXPECT_EQ(replayed.status, 0) << replayed.transcript << replayed.errors;
  EXPECT_EQ(withoutProgress(replayed.transcript), withoutProgress(first.transcript));
}

// The system menu by the mouse: a click on the icon, Move chosen from the
// menu (its second item: the row below the one the pointer lights first),
// Esc to end the move; then a double click on the icon, which closes the
// window. The recording replays headless to the same transcript.
TEST_F(X11, ASystemMenuChoiceAndADoubleClickOnItsIconReplay) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  const std::string recording = prefix() + "/x11.script";
  setenv("OS2_RECORD", recording.c_str(), 1);
  StartedInstaller run = start();
  unsetenv("OS2_RECORD");
  std::vector<Box> bars = titleBars(see(run, kInstallDialog));
  ASSERT_FALSE(bars.empty());
  const Box main = bars.front();
  const int iconX = main.x0 + 8;
  click(iconX, main.cy());
  see(run, "sysmenu \"Vandrel for OS/2 Installation\"");
  ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", std::to_string(iconX + 20), std::to_string(main.y1 + 4)}), 0);
  // The first row lit (it may be disabled, and lights all the same): its height gives the second's place.
  Picture menu;
  std::string why;
  int top = -1, bottom = -1;
  for (int tries = 0; tries < 50 && bottom < 0; ++tries) {
    ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &menu, &why)) << why;
    for (int y = main.y1; y < main.y1 + 60 && y < menu.height; ++y) {
      bool lit = menu.at(main.x0 + 4, y) == 0x000080u;  // left of the texts
      if (lit && top < 0) top = y;
      if (!lit && top >= 0) {
        bottom = y;
        break;
      }
    }
  }
  ASSERT_GT(bottom, top) << "no row of the system menu lit under the pointer";
  click(iconX + 20, bottom + (bottom - top) / 2);  // Move
  keys({"Escape"});                                // ends the move where it began
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", std::to_string(iconX), std::to_string(main.cy()), "click",
                                  "--repeat", "2", "--delay", "80", "1"}),
            0);
  InstallerRun first = finishInstaller(run, 30);
  ASSERT_TRUE(contains(first.transcript, "destroyed \"Vandrel for OS/2 Installation\"")) << first.transcript;

  const std::string recorded = readHostFile(recording);
  EXPECT_TRUE(contains(recorded, "menu \"Move\"\n")) << recorded;
  EXPECT_TRUE(contains(recorded, "key Esc\n")) << recorded;
  EXPECT_TRUE(contains(recorded, "doubleclick ")) << recorded;
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  options.script = recorded;
  InstallerRun replayed = runInstaller(options);
  EXPECT_EQ(replayed.status, first.status) << replayed.transcript << replayed.errors;
  EXPECT_EQ(replayed.transcript, first.transcript);
}

TEST_F(X11, KeyboardMovesTheFocusTypesAndAnswersByMnemonic) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  see(run, kInstallDialog);
  // The entry field has the focus and holds C:\VNDRL.
  keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
        "BackSpace"});
  typeText("C:\\APPS");
  // Tab to Install, Tab to Cancel, Shift+Tab back to Install, Space presses it.
  keys({"Tab", "Tab", "shift+Tab", "space"});
  see(run, "msgbox \"Warning\"");
  keys({"n"});  // ~No: the dialog stays
  see(run, "reply \"Warning\" no");
  keys({"alt+i"});  // ~Install
  EXPECT_TRUE(waitForText(run.transcriptPath, "reply \"Warning\" no\nmsgbox \"Warning\"", 30));
  keys({"Return"});  // Yes
  see(run, kSuccess);
  keys({"Return"});
  InstallerRun result = finishInstaller(run, 30);

  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
  EXPECT_EQ(readHostFile(hostC("APPS/README")), "x");
  EXPECT_EQ(count(result.transcript, "msgbox \"Warning\""), 2u) << result.transcript;
}

TEST_F(X11, EscCancelsAsItDoesHeadless) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  InstallerRun headless = runScript(UserScript().waitWindow("Select Installation Directory").key("Esc"));
  StartedInstaller run = start();
  see(run, kInstallDialog);
  keys({"Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, headless.status) << result.transcript << result.errors;
  EXPECT_EQ(result.transcript, headless.transcript);
  EXPECT_FALSE(hostExists(installed("README")));
}

TEST_F(X11, TheXWindowsCloseButtonClosesTheActiveFrameAsTheSystemCommandDoes) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  options.script = UserScript().waitWindow("Select Installation Directory").text() + "close\n";
  InstallerRun headless = runInstaller(options);
  StartedInstaller run = start();
  see(run, kInstallDialog);
  ASSERT_TRUE(sendDeleteWindow(xvfb_.display(), window_));
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, headless.status) << result.transcript << result.errors;
  EXPECT_EQ(result.transcript, headless.transcript);
  EXPECT_TRUE(contains(result.transcript, "destroyed \"Select Installation Directory\""))
      << result.transcript;
}

// The pointer over the program is the arrow, and the four-way cross while a
// frame is moved by keys (Alt+F7) until Esc ends the move.
TEST_F(X11, ThePointerIsTheArrowAndTheMoveCrossWhileAFrameMovesByKeys) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  see(run, kInstallDialog);
  std::string why;
  CursorPicture arrow, cross, shown;
  ASSERT_TRUE(fontCursor(xvfb_.display(), XC_left_ptr, &arrow, &why)) << why;
  ASSERT_TRUE(fontCursor(xvfb_.display(), XC_fleur, &cross, &why)) << why;
  ASSERT_FALSE(arrow == cross);
  // Polls, as the driver changes the shape on its own thread.
  auto becomes = [&](const CursorPicture& expected) {
    for (int i = 0; i < 100; ++i) {
      if (!cursorAt(xvfb_.display(), 300, 300, &shown, &why)) return false;
      if (shown == expected) return true;
    }
    return false;
  };
  EXPECT_TRUE(becomes(arrow)) << why;
  keys({"alt+F7"});
  EXPECT_TRUE(becomes(cross)) << why;
  keys({"Escape"});
  EXPECT_TRUE(becomes(arrow)) << why;
  kill(run.pid, SIGKILL);
  finishInstaller(run, 10);
}

// A warning rings the bell once as its box shows; the dialogs before it ring nothing.
TEST_F(X11, AWarningRingsTheBellOnce) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  BellCounter bells;
  std::string why;
  ASSERT_TRUE(bells.open(xvfb_.display(), &why)) << why;
  StartedInstaller run = start();
  see(run, kInstallDialog);
  EXPECT_EQ(bells.count(1, 200), 0);
  keys({"Return"});  // Install: C:\VNDRL does not exist yet
  see(run, "msgbox \"Warning\"");
  EXPECT_EQ(bells.count(1, 5000), 1);
  EXPECT_EQ(bells.count(2, 300), 1);
  kill(run.pid, SIGKILL);
  finishInstaller(run, 10);
}

TEST_F(X11, AClickOnTheDisabledOwnerOfAModalDialogDoesNothing) {
  // The status dialog is modal on the main window; the worker asks for the disc.
  Picture before;
  StartedInstaller run = startToTheDiscPrompt(&before);
  std::string transcript = readHost(run.transcriptPath);
  std::vector<Box> bars = titleBars(before);
  ASSERT_FALSE(bars.empty());
  const Box& main = bars.front();  // the main window's, topmost on the screen
  click(main.x1 - 7, main.cy());   // its minimise button, at the right end of the bar
  click(main.x0 + 60, main.cy());  // its title bar
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Picture after;
  std::string why;
  ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &after, &why)) << why;
  std::string first;
  EXPECT_EQ(countDifferences(before, after, &first), 0u) << first;
  EXPECT_EQ(readHost(run.transcriptPath), transcript);

  medium_.put("LATE.DAT", "at last");
  keys({"Return"});
  see(run, kSuccess);
  keys({"Return"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
  EXPECT_EQ(readHostFile(installed("LATE.DAT")), "at last");
}

TEST_F(X11, DraggingATitleBarMovesTheFrameByTheDistance) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  Picture before = see(run, kInstallDialog);
  std::vector<Box> bars = titleBars(before);
  ASSERT_FALSE(bars.empty());
  const Box main = bars.front();
  const int x = main.x0 + 60, y = main.cy(), dx = 40, dy = 30;
  ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step) {
    ASSERT_EQ(xdo(xvfb_.display(),
                  {"mousemove", std::to_string(x + dx * step / 5), std::to_string(y + dy * step / 5)}),
              0);
  }
  ASSERT_EQ(xdo(xvfb_.display(), {"mouseup", "1"}), 0);
  Picture after;
  std::string why;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &after, &why)) << why;
  // Its left end and top: the right end may be clipped by the parent now.
  bool moved = false;
  for (const Box& bar : titleBars(after)) moved = moved || (bar.x0 == main.x0 + dx && bar.y0 == main.y0 + dy);
  EXPECT_TRUE(moved) << "the main window's title bar is not " << dx << ", " << dy << " further";
  kill(run.pid, SIGKILL);
  finishInstaller(run, 10);
}

TEST_F(X11, TheActiveTitleBarTurnsGreyWhileAnotherProgramHasTheFocus) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  // The title bar of the install dialog, active (dark blue), then inactive (grey) and back.
  auto dialogBarColour = [&](const Picture& picture) {
    std::vector<Box> bars = titleBars(picture);
    return bars.empty() ? 0u : picture.at(bars.back().x0, bars.back().cy());
  };
  EXPECT_EQ(dialogBarColour(see(run, kInstallDialog)), 0x000080u);
  std::string why;
  Picture picture;
  for (auto [window, colour] : {std::pair{0ul, 0x808080u}, std::pair{window_, 0x000080u}}) {
    ASSERT_TRUE(setXFocus(xvfb_.display(), window));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &picture, &why)) << why;
    } while (dialogBarColour(picture) != colour && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(dialogBarColour(picture), colour) << std::hex << "focus to window 0x" << window;
  }
  keys({"Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.errors;
}

// A host's task bar names the program after its active frame and shows its
// icon: the X window's names follow the main window's title as it changes.
TEST_F(X11, TheXWindowIsNamedAfterTheActiveFrameAndCarriesItsIcon) {
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  see(run, kInstallDialog);
  auto nameBecomes = [&](const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (readXProperty(xvfb_.display(), window_, "WM_NAME").bytes != title &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return readXProperty(xvfb_.display(), window_, "WM_NAME").bytes == title &&
           readXProperty(xvfb_.display(), window_, "_NET_WM_NAME").bytes == title;
  };
  // The path dialog is active inside the main window: the main window names it.
  EXPECT_TRUE(nameBecomes("Vandrel for OS/2 Installation"));
  EXPECT_EQ(readXProperty(xvfb_.display(), window_, "_NET_WM_NAME").type, "UTF8_STRING");
  XProperty names = readXProperty(xvfb_.display(), window_, "WM_CLASS");
  EXPECT_EQ(names.bytes, std::string("install\0OS2PM\0", 14));

  // _NET_WM_ICON: width, height and ARGB pixels of each size, top row first.
  XProperty icon = readXProperty(xvfb_.display(), window_, "_NET_WM_ICON");
  ASSERT_EQ(icon.type, "CARDINAL");
  std::vector<unsigned long> sizes;
  for (size_t at = 0; at + 2 <= icon.items.size();) {
    unsigned long side = icon.items[at];
    ASSERT_EQ(icon.items[at + 1], side);
    ASSERT_LE(at + 2 + side * side, icon.items.size());
    const unsigned long* pixels = icon.items.data() + at + 2;
    EXPECT_EQ(pixels[0] >> 24, 0u) << "a round icon's corner shows through";
    EXPECT_EQ(pixels[side * (side / 2) + side / 2] >> 24, 0xFFu) << "its middle does not";
    sizes.push_back(side);
    at += 2 + side * side;
  }
  EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 32, 40}));

  keys({"alt+F9"});  // minimised, the main window's title is "Vandrel Install" and tabs
  EXPECT_TRUE(nameBecomes("Vandrel Install"));
  keys({"alt+F5"});
  EXPECT_TRUE(nameBecomes("Vandrel for OS/2 Installation"));
  kill(run.pid, SIGKILL);
  finishInstaller(run, 10);
}

// With OS2_SCALE=2 the window is twice the screen each way and a click
// lands on the PM pixel under it.
TEST_F(X11, AScaledWindowTakesClicksAtThePixelsItShows) {
  startServer("2100x1600x24");
  medium_.script("[BASE]\nREADME=\n");
  setenv("OS2_SCALE", "2", 1);
  StartedInstaller run = start();
  unsetenv("OS2_SCALE");
  Picture picture = see(run, kInstallDialog);
  EXPECT_EQ(picture.width, 2048);
  EXPECT_EQ(picture.height, 1536);
  clickDefaultButton(picture);  // Install
  see(run, "msgbox \"Warning\"");
  kill(run.pid, SIGKILL);
  finishInstaller(run, 10);
}

TEST_F(X11, AServerThatGoesAwayEndsTheProgramWithinASecond) {
  Picture prompt;
  StartedInstaller run = startToTheDiscPrompt(&prompt);  // in the middle of the installation
  const std::string display = xvfb_.display();
  xvfb_.stop(true);
  EXPECT_TRUE(waitForText(run.errorsPath, "went away", 1)) << "no word within a second";
  InstallerRun result = finishInstaller(run, kExitLimit);
  EXPECT_FALSE(result.timedOut) << "still running " << kExitLimit << " s after the server went away";
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.errors, "PM: the X display " + display + " went away\n");
}

TEST_F(X11, AScaleThatIsNoWholeNumberFromOneToFourIsOneLine) {
  for (const char* scale : {"0", "5", "1.5", "2x", "-1", " 2"}) {
    setenv("OS2_SCALE", scale, 1);
    InstallerOptions options{medium_.host(), {}, "", 10, xvfb_.display(), ""};
    InstallerRun result = runInstaller(options);
    unsetenv("OS2_SCALE");
    EXPECT_FALSE(result.timedOut) << scale;
    EXPECT_EQ(result.status, 1) << scale;
    EXPECT_EQ(result.errors,
              "PM: OS2_SCALE '" + std::string(scale) + "' is not a whole number from 1 to 4\n");
  }
}

TEST_F(X11, ADisplayThatCannotBeOpenedIsOneLine) {
  // A server's socket of the test's own that no server listens on: a display
  // number, once free, could be taken by another test's server.
  const std::string display = prefix() + "/X0";
  int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(display.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", display.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(server);
  InstallerOptions options{medium_.host(), {}, "", 10, display, ""};
  InstallerRun result = runInstaller(options);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "PM: cannot open the X display '" + display + "'\n");
}

// A status dialog closed by the person (Alt+F4, or the X window's close
// button, which closes the frame that holds the focus) ends the installation
// at once as failed: the dialog leaves the screen with the window tree, the
// worker stops, and the failure box waits for its answer.
TEST_F(X11, ClosingTheStatusDialogEndsTheInstallationWithABoxToAnswer) {
  // One file whose wait lasts half a minute: the close comes while the worker runs.
  medium_.put("BIG.DAT", std::string(8'000'000, 'x'));
  medium_.script("[SETTINGS]\nCopy=FALSE\n[BASE]\nBIG.DAT=\n");
  for (const char* how : {"Alt+F4", "close button"}) {
    SCOPED_TRACE(how);
    std::filesystem::remove_all(hostC("VNDRL"));
    StartedInstaller run = start();
    see(run, kInstallDialog);
    keys({"Return"});  // Install
    see(run, "msgbox \"Warning\"");
    keys({"Return"});  // Yes: create C:\VNDRL
    Picture status = see(run, "text \"Installation Status\" 1540 \"Installing BIG.DAT\"");
    std::vector<Box> bars = titleBars(status);
    ASSERT_EQ(bars.size(), 2u);  // the main window's, the status dialog's
    const Box statusBar = bars[1];
    if (std::string(how) == "Alt+F4") {
      keys({"alt+F4"});
    } else {
      ASSERT_TRUE(sendDeleteWindow(xvfb_.display(), window_));
    }
    ASSERT_TRUE(waitForText(
        run.transcriptPath,
        "destroyed \"Installation Status\"\nmsgbox \"Information...\" \"" + std::string(kFailure), 10));
    Picture failure = see(run, kFailure);
    // Where the status dialog's title bar was, beside the box, the main window shows.
    std::vector<Box> now = titleBars(failure);
    ASSERT_EQ(now.size(), 2u);  // the main window's, the box's
    const Box& box = now[1];
    for (int y = statusBar.y0; y < statusBar.y1; ++y) {
      for (int x = statusBar.x0; x < statusBar.x1; ++x) {
        if (x >= box.x0 - 8 && x < box.x1 + 8) continue;
        ASSERT_EQ(failure.at(x, y), failure.at(statusBar.x1 - 1, statusBar.y1 + 4)) << x << "," << y;
      }
    }
    // The box stays until it is answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(contains(readHostFile(run.transcriptPath), "reply \"Information...\""));
    keys({"Return"});
    InstallerRun result = finishInstaller(run, 10);
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(count(result.transcript, "msgbox "), 2u) << result.transcript;
    EXPECT_TRUE(contains(result.transcript, "reply \"Information...\" ok\n")) << result.transcript;
    EXPECT_TRUE(desktopObjects().empty());
  }
}

// Tab moves the focus and the default emphasis along the push buttons, in
// the dialog and in a message box: the screen shows which one Space presses.
TEST_F(X11, TheDefaultEmphasisFollowsTheFocusedPushButton) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  auto now = [&] {
    Picture picture;
    std::string why;
    EXPECT_TRUE(grabSettled(xvfb_.display(), window_, &picture, &why)) << why;
    return picture;
  };
  auto emphasised = [](const Picture& picture) {
    Box button;
    EXPECT_TRUE(defaultButton(picture, {0, 0, picture.width, picture.height}, &button));
    return button.x0;
  };
  Picture inField = see(run, kInstallDialog);
  const int install = emphasised(inField);
  keys({"Tab"});  // Install: the same emphasis, and the focus drawn on it
  Picture onInstall = now();
  EXPECT_EQ(emphasised(onInstall), install);
  EXPECT_FALSE(onInstall == inField);
  keys({"Tab"});  // Cancel takes the emphasis
  EXPECT_GT(emphasised(now()), install);
  keys({"shift+Tab", "Return"});  // Install
  Picture box = see(run, "msgbox \"Warning\"");
  const int yes = emphasised(box);
  keys({"Tab"});  // No
  EXPECT_GT(emphasised(now()), yes);
  keys({"space"});
  see(run, "reply \"Warning\" no");
  keys({"Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
}

// The installation directory field shows its selection, however it is made,
// in the highlight colours: Shift+Home, Tab into the field, a drag, a double click.
TEST_F(X11, TheEntryFieldShowsItsSelection) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  auto now = [&] {
    Picture picture;
    std::string why;
    EXPECT_TRUE(grabSettled(xvfb_.display(), window_, &picture, &why)) << why;
    return picture;
  };
  // The field: the longest run of white on the picture with white above and
  // below its middle (not a frame's light edge), widened to the white rows
  // around it and to the left end of the top one.
  auto field = [](const Picture& picture) {
    Box best;
    for (int y = 1; y + 1 < picture.height; ++y) {
      for (int x = 0; x < picture.width;) {
        int end = x;
        while (end < picture.width && picture.at(end, y) == 0xFFFFFF) ++end;
        const int mid = (x + end) / 2;
        const bool inside = picture.at(mid, y - 1) == 0xFFFFFF && picture.at(mid, y + 1) == 0xFFFFFF;
        if (inside && end - x > best.x1 - best.x0) best = {x, y, end, y + 1};
        x = end + 1;
      }
    }
    while (best.y0 > 0 && picture.at(best.x1 - 1, best.y0 - 1) == 0xFFFFFF) --best.y0;
    while (best.y1 < picture.height && picture.at(best.x1 - 1, best.y1) == 0xFFFFFF) ++best.y1;
    // The top row is the margin above the text: white from end to end.
    while (best.x0 > 0 && picture.at(best.x0 - 1, best.y0) == 0xFFFFFF) --best.x0;
    return best;
  };
  Box line;
  // The highlight's grey inside the field.
  auto highlighted = [&](const Picture& picture) {
    int count = 0;
    for (int y = line.y0; y < line.y1; ++y) {
      for (int x = line.x0; x < line.x1; ++x) count += picture.at(x, y) == 0x808080;
    }
    return count;
  };
  Picture plain = see(run, kInstallDialog);
  line = field(plain);
  const int none = highlighted(plain);
  keys({"shift+Home"});
  EXPECT_GT(highlighted(now()), none + 20) << "Shift+Home";
  keys({"End"});
  EXPECT_EQ(highlighted(now()), none) << "End";
  keys({"Tab", "shift+Tab"});
  EXPECT_GT(highlighted(now()), none + 20) << "Tab into the field";
  keys({"End"});
  ASSERT_EQ(xdo(xvfb_.display(),
                {"mousemove", std::to_string(line.x0 + 2), std::to_string(line.cy()), "mousedown", "1",
                 "mousemove", std::to_string(line.x0 + 30), std::to_string(line.cy()), "mouseup", "1"}),
            0);
  EXPECT_GT(highlighted(now()), none + 10) << "a drag";
  keys({"End"});
  ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", std::to_string(line.x0 + 20), std::to_string(line.cy()),
                                  "click", "--repeat", "2", "--delay", "50", "1"}),
            0);
  EXPECT_GT(highlighted(now()), none + 20) << "a double click";
  keys({"Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
}

// When the About box ends (by Esc or by a click) or the system menu does,
// the focus is back in the installation directory field: its dialog's title
// is active, typing goes on where it was, and its mnemonics work.
TEST_F(X11, TheFocusComesBackAfterTheAboutBoxAndTheSystemMenu) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  const std::string about = "About Vandrel for OS/2 Installation";
  auto seen = [&](const std::string& line, size_t times) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count(readHostFile(run.transcriptPath), line) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  Picture dialog = see(run, kInstallDialog);
  const Box mainBar = titleBars(dialog)[0];
  const int menuX = mainBar.x0 + 33, menuY = mainBar.y1 + 10;  // "About..." on the menu bar
  click(menuX, menuY);
  see(run, "shown \"" + about + "\"");
  keys({"Escape"});
  ASSERT_TRUE(seen("destroyed \"" + about + "\"", 1));
  typeText("X");
  // Not so soon after the first click at that place that the two make a double click.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  click(menuX, menuY);
  ASSERT_TRUE(seen("shown \"" + about + "\"", 2));
  Picture box;
  std::string why;
  ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &box, &why)) << why;
  const Box aboutBar = titleBars(box).back();  // the lowest: the box's, over the dialog's
  click(aboutBar.cx(), aboutBar.y1 + 30);      // a click anywhere ends it
  ASSERT_TRUE(seen("destroyed \"" + about + "\"", 2));
  typeText("Y");
  keys({"alt+space"});
  ASSERT_TRUE(seen("sysmenu \"Vandrel for OS/2 Installation\"", 1));
  keys({"Escape"});
  typeText("Z");
  Picture back;
  ASSERT_TRUE(grabSettled(xvfb_.display(), window_, &back, &why)) << why;
  std::vector<Box> bars = titleBars(back);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(back.at(bars[1].cx(), bars[1].y0), 0x000080u) << "the installation directory dialog is active";
  keys({"alt+i"});  // ~Install
  see(run, "msgbox \"Warning\"");
  keys({"Return"});
  see(run, kSuccess);
  keys({"Return"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
  EXPECT_EQ(readHostFile(hostC("VNDRLXYZ/README")), "x");
}

// A frame's own system menu does not make it look inactive.
TEST_F(X11, TheSystemMenuLeavesItsFrameActive) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  see(run, kInstallDialog);
  keys({"alt+space"});
  Picture open = see(run, "sysmenu \"Vandrel for OS/2 Installation\"");
  std::vector<Box> bars = titleBars(open);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(open.at(bars[0].x1 - 30, bars[0].y0), 0x000080u) << "the main window's title bar";
  keys({"Escape", "Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
}

// The keyboard reaches the menu bar (F10, Alt alone, Alt with the mnemonic)
// and moves a frame as WinTrackRect does: an outline goes with the arrow keys
// and the frame follows on Enter.
TEST_F(X11, TheKeyboardReachesTheMenuBarAndTracksAMoveWithAnOutline) {
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  StartedInstaller run = start();
  auto now = [&] {
    Picture picture;
    std::string why;
    EXPECT_TRUE(grabSettled(xvfb_.display(), window_, &picture, &why)) << why;
    return picture;
  };
  Picture plain = see(run, kInstallDialog);
  const Box mainBar = titleBars(plain)[0];
  // The menu bar's "About..." shows selected: the active title colour under the text.
  auto aboutSelected = [&](const Picture& picture) {
    return picture.at(mainBar.x0 + 4, mainBar.y1 + 4) == 0x000080;
  };
  EXPECT_FALSE(aboutSelected(plain));
  keys({"F10"});
  EXPECT_TRUE(aboutSelected(now())) << "F10";
  keys({"Escape"});
  EXPECT_FALSE(aboutSelected(now())) << "Esc leaves the menu bar";
  keys({"alt"});
  EXPECT_TRUE(aboutSelected(now())) << "Alt alone";
  keys({"alt"});
  EXPECT_FALSE(aboutSelected(now())) << "Alt alone again";
  keys({"alt+a"});
  see(run, "shown \"About Vandrel for OS/2 Installation\"");
  keys({"Escape"});
  EXPECT_TRUE(waitForText(run.transcriptPath, "destroyed \"About Vandrel for OS/2 Installation\"", 10));

  // Alt+F7 on the installation directory dialog: the outline moves, the dialog stays until Enter.
  const Box dialogBar = titleBars(now())[1];
  keys({"alt+F7", "Right", "Right", "Down"});
  Picture tracking = now();
  // The dialog's title bar where the outline is not: still the active title, where it was.
  EXPECT_EQ(tracking.at(dialogBar.x0 + 5, dialogBar.y0 + 12), 0x000080u);
  std::string first;
  size_t changed = countDifferences(tracking, plain, &first);
  EXPECT_GT(changed, 100u) << "no outline";
  keys({"Return"});
  Picture moved = now();
  std::vector<Box> bars = titleBars(moved);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[1].x0 - dialogBar.x0, 16);
  EXPECT_EQ(bars[1].y0 - dialogBar.y0, 8);
  keys({"Escape"});
  InstallerRun result = finishInstaller(run, 30);
  EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
}

// The same state shown by both drivers: the X window holds exactly the
// pixels of the headless snapshot (each a square of OS2_SCALE pixels a
// side), and the X run's own snapshot is the headless one.
struct SameScreenCase {
  const char* name;
  const char* medium;          // setup.ini; none for a directory without one
  const char* script;          // the steps to the state
  const char* msgbox;          // a message box style for the test's own program, instead of the installer
  const char* screen;          // the Xvfb screen
  bool noShm;                  // the server has no MIT-SHM
  const char* size = nullptr;  // OS2_SCREEN
  int scale = 1;               // OS2_SCALE of the X run
};

const char kToInstallDialog[] = "timeout 30\nwait window \"Select Installation Directory\"\n";

const SameScreenCase kSameScreenCases[] = {
    {"MainAndInstallationDirectory", "[BASE]\nREADME=\n", kToInstallDialog, nullptr, "1024x768x24", false},
    {"SourceDirectory", nullptr, "timeout 30\nwait window \"Select Source Directory\"\n", nullptr,
     "1024x768x24", false},
    {"About", "[BASE]\nREADME=\n",
     "timeout 30\nwait window \"Vandrel for OS/2 Installation\"\nmenu \"About...\"\n"
     "wait window \"About Vandrel for OS/2 Installation\"\n",
     nullptr, "1024x768x24", false},
    {"StatusWithInformationBox", "[BASE]\nLATE.DAT=\n",
     "timeout 30\nwait window \"Select Installation Directory\"\npress id 1\n"
     "wait msgbox \"would you like to create it?\"\nreply yes\nwait msgbox \"Insert disc in CDROM Drive\"\n",
     nullptr, "1024x768x24", false},
    {"WarningBox", "[BASE]\nREADME=\n",
     "timeout 30\nwait window \"Select Installation Directory\"\npress id 1\n"
     "wait msgbox \"would you like to create it?\"\n",
     nullptr, "1024x768x24", false},
    {"QuestionIcon", nullptr, "timeout 30\nwait msgbox \"Message\"\n", "0x0014", "1024x768x24", false},
    {"ExclamationIcon", nullptr, "timeout 30\nwait msgbox \"Message\"\n", "0x0020", "1024x768x24", false},
    {"InformationIcon", nullptr, "timeout 30\nwait msgbox \"Message\"\n", "0x0030", "1024x768x24", false},
    {"HandIcon", nullptr, "timeout 30\nwait msgbox \"Message\"\n", "0x0040", "1024x768x24", false},
    {"WithoutSharedMemory", "[BASE]\nREADME=\n", kToInstallDialog, nullptr, "1024x768x24", true},
    {"OnADepth16Server", "[BASE]\nREADME=\n", kToInstallDialog, nullptr, "1024x768x16", false},
    {"OnAScreenOf800x600", "[BASE]\nREADME=\n", kToInstallDialog, nullptr, "1024x768x24", false, "800x600"},
    {"ScaledTwice", "[BASE]\nREADME=\n",
     "timeout 30\nwait window \"Select Installation Directory\"\npress id 1\n"
     "wait msgbox \"would you like to create it?\"\n",
     nullptr, "2100x1600x24", false, nullptr, 2},
    {"ScaledTwiceWithoutSharedMemory", "[BASE]\nREADME=\n", kToInstallDialog, nullptr, "2100x1600x24", true,
     nullptr, 2},
};

// Names the case in test listings.
void PrintTo(const SameScreenCase& c, std::ostream* out) { *out << c.name; }

class X11SameScreen : public X11, public ::testing::WithParamInterface<SameScreenCase> {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    const SameScreenCase& c = GetParam();
    startServer(c.screen,
                c.noShm ? std::vector<std::string>{"-extension", "MIT-SHM"} : std::vector<std::string>{});
  }

  // Runs to the state and takes the scripted snapshot; with X, also a
  // picture of the X window. The program is killed after that.
  Picture snapshot(bool x11, Picture* window) {
    const SameScreenCase& c = GetParam();
    std::filesystem::remove_all(hostC("VNDRL"));
    std::string png = prefix() + (x11 ? "/x11.png" : "/headless.png");
    std::string script = std::string(c.script) + "snapshot \"" + png + "\"\n" + kNeverShown;
    std::string directory = c.medium ? medium_.host() : hostC();
    std::string program = c.msgbox ? "/proc/self/exe" : "";
    if (c.msgbox) setenv("OS2_TEST_MSGBOX", c.msgbox, 1);
    if (c.size) setenv("OS2_SCREEN", c.size, 1);
    if (x11 && c.scale != 1) setenv("OS2_SCALE", std::to_string(c.scale).c_str(), 1);
    StartedInstaller run;
    if (x11) {
      run = start(script, directory, program);
    } else {
      InstallerOptions options{directory, {}, script, 60, "", program};
      run = startInstaller(options);
    }
    unsetenv("OS2_TEST_MSGBOX");
    unsetenv("OS2_SCREEN");
    unsetenv("OS2_SCALE");
    EXPECT_TRUE(waitForFile(png, 30)) << "no snapshot";
    std::string why;
    if (x11) {
      EXPECT_TRUE(grabWindow(xvfb_.display(), window_, window, &why)) << why;
    }
    kill(run.pid, SIGKILL);
    InstallerRun result = finishInstaller(run, 10);
    EXPECT_EQ(result.errors, "");
    Picture picture;
    EXPECT_TRUE(readPng(png, &picture)) << png;
    return picture;
  }
};

// A picture as a 16-bit (5-6-5) display shows it.
Picture atDepth16(Picture picture) {
  for (uint32_t& p : picture.rgb) {
    uint32_t r = (p >> 16) & 0xF8, g = (p >> 8) & 0xFC, b = p & 0xF8;
    p = r << 16 | g << 8 | b;
  }
  return picture;
}

// Every pixel as a square of `scale` pixels a side.
Picture scaledBy(const Picture& picture, int scale) {
  Picture out{picture.width * scale, picture.height * scale, {}};
  out.rgb.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.rgb[size_t(y) * size_t(out.width) + size_t(x)] = picture.at(x / scale, y / scale);
  return out;
}

TEST_P(X11SameScreen, TheXWindowShowsTheHeadlessSnapshot) {
  const SameScreenCase& c = GetParam();
  if (c.medium) medium_.script(c.medium);
  Picture headless = snapshot(false, nullptr);
  Picture window;
  Picture own = snapshot(true, &window);
  bool depth16 = std::string(c.screen).ends_with("x16");
  if (depth16) {
    headless = atDepth16(headless);
    own = atDepth16(own);
  }
  std::string size = c.size ? c.size : "1024x768";
  EXPECT_EQ(std::to_string(window.width / c.scale) + "x" + std::to_string(window.height / c.scale), size);
  std::string first;
  EXPECT_EQ(countDifferences(own, headless, &first), 0u) << "the two drivers' snapshots differ, " << first;
  EXPECT_EQ(countDifferences(window, scaledBy(headless, c.scale), &first), 0u)
      << "the X window differs, " << first;
}

INSTANTIATE_TEST_SUITE_P(States, X11SameScreen, ::testing::ValuesIn(kSameScreenCases),
                         [](const ::testing::TestParamInfo<SameScreenCase>& state) {
                           return state.param.name;
                         });

}  // namespace
