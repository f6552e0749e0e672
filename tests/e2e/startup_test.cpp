// Start-up: one copy at a time, the debug switch, the main window and the About box.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "e2e/fixture.h"

namespace {

class Startup : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    medium_.Script("[SETTINGS]\nDebug=1\n");
  }
};

UserScript CancelAtInstallPath() {
  UserScript script;
  script.WaitWindow("Select Installation Directory").Press(2);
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
    InstallerRun run = Run(CancelAtInstallPath(), {c.arg, "/d"});  // a second argument is never read
    EXPECT_EQ(run.status, 0) << c.arg << run.transcript << run.errors;
    std::string log = Log();
    EXPECT_EQ(Contains(log, "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\n"), c.logs)
        << c.arg << ": " << log;
  }
}

TEST_F(Startup, ScriptDebugOverridesTheSwitch) {
  medium_.Script("[SETTINGS]\nDebug=0\n");
  InstallerRun run = Run(CancelAtInstallPath(), {"/d"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // Only what was written before the settings were read.
  EXPECT_EQ(Log(),
            "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\nDosQueryPathInfo('D:\\setup.ini') = 0\r\n");

  medium_.Script("[SETTINGS]\nDebug=1\n");
  run = Run(CancelAtInstallPath());
  EXPECT_EQ(Log(), "Installation aborted\r\n");
}

TEST_F(Startup, SecondCopyBringsTheFirstForward) {
  UserScript first;
  first.WaitWindow("Select Installation Directory").WaitMessage("never shown");
  StartedInstaller running = StartInstaller({medium_.host(), {}, first.Text(), 90});
  ASSERT_TRUE(WaitForText(running.transcriptPath, "Select Installation Directory", 30));
  std::remove((medium_.host() + "/setup.log").c_str());

  InstallerRun second = Run(UserScript(), {"/d"});
  EXPECT_EQ(second.status, 0) << second.transcript << second.errors;
  EXPECT_EQ(Log(), "<none>");
  EXPECT_FALSE(Contains(second.transcript, "Select")) << second.transcript;

  bool forward = WaitForText(running.transcriptPath, "foreground", 10);
  kill(running.pid, SIGKILL);
  InstallerRun first_run = FinishInstaller(running, 10);
  EXPECT_TRUE(forward) << first_run.transcript;
}

TEST_F(Startup, MinimiseAndRestoreTitles) {
  UserScript script;
  script.WaitWindow("Select Installation Directory")
      .WaitWindow("Vandrel for OS/2 Installation")
      .Minimise()
      .WaitWindow("Vandrel Install*")
      .Restore()
      .WaitWindow("Vandrel for OS/2 Installation")
      .WaitWindow("Select Installation Directory")
      .Press(2);
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // Minimised: the short title; restored: an empty one, then the full title again.
  size_t minimised = run.transcript.find("\"" + Shown("Vandrel Install\t\t\t\t\t\t") + "\"");
  size_t empty = run.transcript.find("text \"\" 256 \"\"");
  size_t restored =
      run.transcript.find("text \"Vandrel for OS/2 Installation\" 256 \"Vandrel for OS/2 Installation\"");
  EXPECT_TRUE(minimised < empty && empty < restored && restored != std::string::npos) << run.transcript;
}

TEST_F(Startup, AboutBoxClosesOnKeyAndOnMouse) {
  UserScript script;
  script.WaitWindow("Select Installation Directory")
      .WaitWindow("Vandrel for OS/2 Installation")
      .Menu("About...")
      .WaitWindow("About Vandrel for OS/2 Installation")
      .Key("Tab")
      .WaitGone();
  script.WaitWindow("Vandrel for OS/2 Installation")
      .Menu("About...")
      .WaitWindow("About Vandrel for OS/2 Installation")
      .ClickAt(400, 5)  // outside the box, which holds the capture
      .WaitGone();
  script.WaitWindow("Select Installation Directory").Press(2);
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(run.transcript, "destroyed \"About Vandrel for OS/2 Installation\""))
      << run.transcript;
}

}  // namespace
