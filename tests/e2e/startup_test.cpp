// Start-up: one copy at a time, the debug switch, the main window and the About box.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/fixture.h"

namespace {

// Drives the installer from launch to its first dialog and checks what shows on the way: log text,
// window titles, the hand-over to a running copy and the libraries mapped. Each test builds a
// UserScript, runs it against the fixture's medium, then reads the transcript or setup.log. Tests
// that need a live process start it without waiting, give it a script that cannot finish, and must
// kill and collect it themselves.
class Startup : public InstallerTest {
 protected:
  // With Debug=1 in the script a run logs even without a switch, so a test about the switch must
  // look at what is logged, not at whether a log exists.
  void SetUp() override {
    InstallerTest::SetUp();
    medium_.script("[SETTINGS]\nDebug=1\n");
  }
};

// Button 2 cancels the first dialog, which gives a short complete run: the settings are read,
// nothing is installed and the exit status is still 0.
UserScript cancelAtInstallPath() {
  UserScript script;
  script.waitWindow("Select Installation Directory").press(2);
  return script;
}

TEST_F(Startup, DebugSwitchForms) {
  struct Case {
    const char* arg;
    bool logs;
  } cases[] = {{"/d", true}, {"-D", true},  {"/debug", true}, {"d-", true},
               {"d", false}, {"/x", false}, {"-", false},     {"", false}};
  for (const Case& c : cases) {
    std::remove((medium_.host() + "/setup.log").c_str());
    InstallerRun run = runScript(cancelAtInstallPath(), {c.arg, "/d"});  // a second argument is never read
    EXPECT_EQ(run.status, 0) << c.arg << run.transcript << run.errors;
    std::string log = setupLog();
    // The heading is the evidence because it is written before the settings are read; Debug=1
    // turns logging on too late for it. So "d" must lack it while "d-" has it.
    EXPECT_EQ(contains(log, "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\n"), c.logs)
        << c.arg << ": " << log;
  }
}

TEST_F(Startup, ScriptDebugOverridesTheSwitch) {
  medium_.script("[SETTINGS]\nDebug=0\n");
  InstallerRun run = runScript(cancelAtInstallPath(), {"/d"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // Only what was written before the settings were read.
  EXPECT_EQ(setupLog(),
            "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\nDosQueryPathInfo('D:\\setup.ini') = 0\r\n");

  // Without the switch, logging starts only after the heading's moment has passed, so the cancel
  // is the sole record. Exact equality also shows that the previous run's log was replaced, not
  // appended to.
  medium_.script("[SETTINGS]\nDebug=1\n");
  run = runScript(cancelAtInstallPath());
  EXPECT_EQ(setupLog(), "Installation aborted\r\n");
}

TEST_F(Startup, SecondCopyBringsTheFirstForward) {
  UserScript first;
  // The second wait never ends, which keeps this copy alive while the other one starts.
  first.waitWindow("Select Installation Directory").waitMessage("never shown");
  StartedInstaller running = startInstaller({medium_.host(), {}, first.text(), 90});
  ASSERT_TRUE(waitForText(running.transcriptPath, "Select Installation Directory", 30));
  std::remove((medium_.host() + "/setup.log").c_str());

  InstallerRun second = runScript(UserScript(), {"/d"});
  EXPECT_EQ(second.status, 0) << second.transcript << second.errors;
  EXPECT_EQ(setupLog(), "<none>");
  EXPECT_FALSE(contains(second.transcript, "Select")) << second.transcript;

  // The result is kept and checked only after the kill, so a failure neither leaves the first copy
  // running nor lacks its transcript.
  bool forward = waitForText(running.transcriptPath, "foreground", 10);
  kill(running.pid, SIGKILL);
  InstallerRun first_run = finishInstaller(running, 10);
  EXPECT_TRUE(forward) << first_run.transcript;
}

// Once a run has found its fonts, the next one headless maps neither
// fontconfig (the font cache answers) nor the X11 libraries, in the same
// prefix or in a new one (the user's cache serves every prefix).
TEST_F(Startup, ASecondRunMapsNeitherFontconfigNorX11) {
  InstallerRun first = runScript(cancelAtInstallPath());
  ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
  const std::string fresh = prefix() + "/second";
  std::filesystem::create_directories(fresh + "/drive_c");
  std::filesystem::copy_file(prefix() + "/drives", fresh + "/drives");
  for (const std::string& where : {prefix(), fresh}) {
    // The started program inherits this variable. It is put back before the ASSERT below, which
    // would leave the test at once.
    setenv("OS2_PREFIX", where.c_str(), 1);
    UserScript waiting;
    waiting.waitWindow("Select Installation Directory").waitMessage("never shown");
    StartedInstaller running = startInstaller({medium_.host(), {}, waiting.text(), 90});
    const bool shown = waitForText(running.transcriptPath, "Select Installation Directory", 30);
    // The maps can be read only while the process lives, hence after its window shows and before
    // the kill.
    std::ifstream in("/proc/" + std::to_string(running.pid) + "/maps");
    std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kill(running.pid, SIGKILL);
    finishInstaller(running, 10);
    setenv("OS2_PREFIX", prefix().c_str(), 1);
    ASSERT_TRUE(shown) << where;
    EXPECT_TRUE(contains(maps, "libc.so")) << maps;  // the control: shared libraries show
    EXPECT_FALSE(contains(maps, "libfontconfig")) << where << "\n" << maps;
    EXPECT_FALSE(contains(maps, "libX11")) << where << "\n" << maps;
  }
}

TEST_F(Startup, MinimiseAndRestoreTitles) {
  UserScript script;
  script.waitWindow("Select Installation Directory")
      .waitWindow("Vandrel for OS/2 Installation")
      .minimise()
      .waitWindow("Vandrel Install*")
      .restore()
      .waitWindow("Vandrel for OS/2 Installation")
      .waitWindow("Select Installation Directory")
      .press(2);
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // Minimised: the short title; restored: an empty one, then the full title again.
  size_t minimised = run.transcript.find("\"" + shown("Vandrel Install\t\t\t\t\t\t") + "\"");
  size_t empty = run.transcript.find("text \"\" 256 \"\"");
  size_t restored =
      run.transcript.find("text \"Vandrel for OS/2 Installation\" 256 \"Vandrel for OS/2 Installation\"");
  // A failed find gives npos, the largest size_t, so this chain also proves that all three were
  // found: a missing first title could not be less than the second.
  EXPECT_TRUE(minimised < empty && empty < restored && restored != std::string::npos) << run.transcript;
}

TEST_F(Startup, AboutBoxClosesOnKeyAndOnMouse) {
  UserScript script;
  script.waitWindow("Select Installation Directory")
      .waitWindow("Vandrel for OS/2 Installation")
      .menu("About...")
      .waitWindow("About Vandrel for OS/2 Installation")
      .key("Tab")
      .waitGone();
  // The same script opens the box again, so the mouse case also covers reopening after a close by
  // key.
  script.waitWindow("Vandrel for OS/2 Installation")
      .menu("About...")
      .waitWindow("About Vandrel for OS/2 Installation")
      .clickAt(400, 5)  // outside the box, which holds the capture
      .waitGone();
  script.waitWindow("Select Installation Directory").press(2);
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(run.transcript, "destroyed \"About Vandrel for OS/2 Installation\""))
      << run.transcript;
}

}  // namespace
