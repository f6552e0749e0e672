// The status dialog's abort path, behind the command of its hidden Cancel button.
#include <gtest/gtest.h>

#include <string>

#include "e2e/fixture.h"

namespace {

constexpr unsigned kAbortCommand = 1024;
constexpr char kQuestion[] = "Are you sure you want to abort?";

class StatusAbort : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // With copying off each file takes at least a second: time to abort.
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) medium_.Put(name, name);
    medium_.Script("[SETTINGS]\nCopy=FALSE\n[BASE]\nA.DAT=\nB.DAT=\nC.DAT=\n");
  }

  // The default installation directory accepted and created.
  static UserScript UpToTheInstallation() {
    UserScript script;
    script.WaitWindow("Select Installation Directory")
        .Press(1)
        .WaitMessage("would you like to create it?")
        .Reply("yes");
    return script;
  }

  static UserScript UpToTheAbort(const std::string& reply) {
    UserScript script = UpToTheInstallation();
    script.WaitWindow("Installation Status").Post(kAbortCommand).WaitMessage(kQuestion).Reply(reply);
    return script;
  }
};

TEST_F(StatusAbort, ConfirmedAbortFailsTheInstallation) {
  // One file whose wait lasts half a minute: the abort always comes while the worker runs.
  medium_.Put("BIG.DAT", std::string(8'000'000, 'x'));
  medium_.Script("[SETTINGS]\nCopy=FALSE\n[BASE]\nBIG.DAT=\n");
  UserScript script = UpToTheAbort("yes");
  script.WaitMessage(kFailure).Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(run.transcript, "Download in Progress")) << run.transcript;
  EXPECT_TRUE(Contains(run.transcript, "Aborting Download At User Request")) << run.transcript;
  EXPECT_FALSE(Contains(run.transcript, kSuccess));
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(StatusAbort, DeclinedAbortGoesOn) {
  UserScript script = UpToTheAbort("no");
  script.WaitMessage(kSuccess).Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(Contains(run.transcript, "Aborting Download")) << run.transcript;
  EXPECT_EQ(DesktopObjects().size(), 3u);
}

// The worker is inside its own message box when the user aborts: the kill must
// still end it, and the installation fails.
TEST_F(StatusAbort, AbortWhileTheWorkerAsksForTheDisc) {
  medium_.Script("[BASE]\nMISSING.DAT=\n");
  UserScript script = UpToTheInstallation();
  script.WaitMessage("Insert disc in CDROM Drive")
      .WaitWindow("Installation Status")
      .Post(kAbortCommand)
      .WaitMessage(kQuestion)
      .Reply("yes")
      .WaitMessage(kFailure)
      .Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(run.transcript, "Aborting Download At User Request")) << run.transcript;
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(StatusAbort, EnterAndEscChangeNothing) {
  UserScript script = UpToTheInstallation();
  script.WaitWindow("Installation Status").Key("Enter").Key("Esc").WaitMessage(kSuccess).Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(Contains(run.transcript, kQuestion)) << run.transcript;
  EXPECT_EQ(DesktopObjects().size(), 3u);
}

}  // namespace
