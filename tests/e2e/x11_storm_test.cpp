// Keys and clicks in any order at any speed: 2,000 random ones (the same
// each run) to a running installation and to the desktop, from xdotool on a
// server of the test's own. Nothing crashes or hangs, no second installation
// starts, and the screen never shows more windows than the program has.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fixture.h"
#include "e2e/x11_screen.h"
#include "os2/wp.h"
#include "support/xvfb.h"

namespace {

constexpr unsigned kSeed = 20;
constexpr int kBatch = 50;  // events per xdotool run, after which the screen is checked

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Whether the process has ended, leaving it for finishInstaller to collect.
bool ended(int pid) {
  siginfo_t info{};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The windows the transcript says are on the screen: frames shown and not
// destroyed, message boxes not answered.
long windowsAlive(const std::string& transcript) {
  const std::string lines = "\n" + transcript;
  return long(count(lines, "\nshown ")) - long(count(lines, "\ndestroyed ")) +
         long(count(lines, "\nmsgbox ")) - long(count(lines, "\nreply "));
}

class Storm : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (std::string skip = startXServerWithInput(xvfb_, "1024x768x24"); !skip.empty()) GTEST_SKIP() << skip;
  }

  StartedInstaller start(InstallerOptions options) {
    options.x11Display = xvfb_.display();
    StartedInstaller started = startInstaller(options);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(window_ = findXWindow(xvfb_.display(), "")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(window_, 0u) << "no X window";
    return started;
  }

  // One random key or click (a double click now and then) as xdotool arguments.
  std::vector<std::string> randomEvent() {
    static const char* const keys[] = {
        "Return",
        "Escape",
        "Tab",
        "shift+Tab",
        "space",
        "BackSpace",
        "Delete",
        "Home",
        "End",
        "Left",
        "Right",
        "Up",
        "Down",
        "shift+Home",
        "shift+Left",
        "alt+F4",
        "alt+F5",
        "alt+F7",
        "alt+F8",
        "alt+F9",
        "alt+F10",
        "alt+space",
        "shift+Escape",
        "F10",
        "alt",
        "alt+a",
        "alt+i",
        "alt+c",
        "a",
        "c",
        "i",
        "n",
        "y",
        "x",
        "backslash",
        "colon",
    };
    std::uniform_int_distribution<int> kind(0, 9), x(0, 1023), y(0, 767);
    std::uniform_int_distribution<size_t> key(0, std::size(keys) - 1);
    int k = kind(random_);
    if (k < 6) return {"key", "--delay", "2", keys[key(random_)]};
    std::vector<std::string> click = {"mousemove", std::to_string(x(random_)), std::to_string(y(random_)),
                                      "click"};
    if (k == 9) click.insert(click.end(), {"--repeat", "2", "--delay", "60"});
    click.push_back("1");
    return click;
  }

  // Sends `events` random events to the program; stops early once it has
  // ended. After each batch the screen has settled (nothing hangs) and shows
  // no more title bars than the program has windows (and an open menu's
  // highlighted row). Answers how many it sent.
  int storm(const StartedInstaller& run, int events) {
    int sent = 0;
    for (; sent < events && !ended(run.pid); sent += kBatch) {
      std::vector<std::string> args;
      for (int i = 0; i < kBatch; ++i) {
        std::vector<std::string> event = randomEvent();
        args.insert(args.end(), event.begin(), event.end());
      }
      EXPECT_EQ(xdo(xvfb_.display(), args), 0) << "after " << sent << " events";
      if (ended(run.pid)) return sent + kBatch;
      Picture picture;
      std::string why;
      if (!grabSettled(xvfb_.display(), window_, &picture, &why)) {
        if (ended(run.pid)) return sent + kBatch;
        ADD_FAILURE() << why << " after " << sent + kBatch << " events";
        return events;
      }
      const long alive = windowsAlive(readHostFile(run.transcriptPath));
      EXPECT_LE(long(titleBars(picture).size()), alive + 1) << "after " << sent + kBatch << " events";
    }
    return sent;
  }

  // Answers whatever is left until the installer ends, as a person would: a
  // click on each title bar, the lowest last, makes the window there active
  // again (the storm may have left the keyboard with the desktop), then Alt+F4
  // closes a dialog or the main window, or Enter answers a box.
  InstallerRun drivenToTheEnd(const StartedInstaller& run) {
    for (int i = 0; i < 60 && !ended(run.pid); ++i) {
      Picture picture;
      std::string why;
      if (grabSettled(xvfb_.display(), window_, &picture, &why)) {
        for (const Box& bar : titleBars(picture)) {
          xdo(xvfb_.display(),
              {"mousemove", std::to_string(bar.x0 + 30), std::to_string(bar.cy()), "click", "1"});
        }
      }
      xdo(xvfb_.display(), {"key", i % 2 ? "Return" : "alt+F4"});
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return finishInstaller(run, 10);
  }

  Xvfb xvfb_;
  unsigned long window_ = 0;
  std::mt19937 random_{kSeed};
};

TEST_F(Storm, RandomKeysAndClicksToAnInstallationAndToTheDesktop) {
  // An installation that takes a few seconds: with copying off each file waits a second.
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"}) medium_.put(name, name);
  medium_.script("[SETTINGS]\nCopy=FALSE\n[BASE]\nA.DAT=\nB.DAT=\nC.DAT=\nD.DAT=\nE.DAT=\n");
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  // The storm goes on over as many runs as it takes to send it all.
  int sent = 0;
  for (int runs = 0; sent < 1000 && runs < 20; ++runs) {
    StartedInstaller run = start(options);
    ASSERT_TRUE(waitForText(run.transcriptPath, "shown \"Select Installation Directory\"", 30));
    sent += storm(run, 1000 - sent);
    InstallerRun result = drivenToTheEnd(run);
    ASSERT_FALSE(result.timedOut) << result.transcript;
    EXPECT_EQ(result.signal, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_LE(count(result.transcript, "shown \"Installation Status\""), 1u) << result.transcript;
  }

  // The desktop with a folder and a program object: the other 1,000.
  std::filesystem::create_directories(prefix() + "/desktop");
  ASSERT_NE(
      WinCreateObject("WPFolder", "Vandrel", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS),
      NULLHANDLE);
  ASSERT_NE(WinCreateObject("WPProgram", "Readme", "EXENAME=C:\\OS2\\E.EXE;PARAMETERS=README",
                            "<WP_VNDFOLDER>", CO_UPDATEIFEXISTS),
            NULLHANDLE);
  InstallerOptions desktop;
  desktop.program = toolPath("desktop");
  desktop.hostDirectory = prefix();
  StartedInstaller shell = start(desktop);
  storm(shell, 1000);
  const bool endedByItself = ended(shell.pid);
  InstallerRun result = stopProgram(shell, 10);
  EXPECT_FALSE(endedByItself) << "the desktop ended by itself: " << result.transcript << result.errors;
  EXPECT_FALSE(result.timedOut) << result.transcript;
  EXPECT_EQ(result.signal, 0) << result.transcript << result.errors;
}

}  // namespace
