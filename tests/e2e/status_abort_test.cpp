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
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) medium_.put(name, name);
    medium_.script("[SETTINGS]\nCopy=FALSE\n[BASE]\nA.DAT=\nB.DAT=\nC.DAT=\n");
  }

  // The default installation directory accepted and created.
  static UserScript upToTheInstallation() {
    UserScript script;
    script.waitWindow("Select Installation Directory")
        .press(1)
        .waitMessage("would you like to create it?")
        .reply("yes");
    return script;
  }

  static UserScript upToTheAbort(const std::string& reply) {
    UserScript script = upToTheInstallation();
    script.waitWindow("Installation Status").post(kAbortCommand).waitMessage(kQuestion).reply(reply);
    return script;
  }
};

TEST_F(StatusAbort, ConfirmedAbortFailsTheInstallation) {
  // One file whose wait lasts half a minute: the abort always comes while the worker runs.
  medium_.put("BIG.DAT", std::string(8'000'000, 'x'));
  medium_.script("[SETTINGS]\nCopy=FALSE\n[BASE]\nBIG.DAT=\n");
  UserScript script = upToTheAbort("yes");
  script.waitMessage(kFailure).reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Download in Progress")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Aborting Download At User Request")) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, kSuccess));
  EXPECT_TRUE(desktopObjects().empty());
}

TEST_F(StatusAbort, DeclinedAbortGoesOn) {
  UserScript script = upToTheAbort("no");
  script.waitMessage(kSuccess).reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(contains(run.transcript, "Aborting Download")) << run.transcript;
  EXPECT_EQ(desktopObjects().size(), 3u);
}

// The worker is inside its own message box when the user aborts: the kill must
// still end it, and the installation fails.
TEST_F(StatusAbort, AbortWhileTheWorkerAsksForTheDisc) {
  medium_.script("[BASE]\nMISSING.DAT=\n");
  UserScript script = upToTheInstallation();
  script.waitMessage("Insert disc in CDROM Drive")
      .waitWindow("Installation Status")
      .post(kAbortCommand)
      .waitMessage(kQuestion)
      .reply("yes")
      .waitMessage(kFailure)
      .reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Aborting Download At User Request")) << run.transcript;
  EXPECT_TRUE(desktopObjects().empty());
}

TEST_F(StatusAbort, EnterAndEscChangeNothing) {
  UserScript script = upToTheInstallation();
  script.waitWindow("Installation Status").key("Enter").key("Esc").waitMessage(kSuccess).reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(contains(run.transcript, kQuestion)) << run.transcript;
  EXPECT_EQ(desktopObjects().size(), 3u);
}

}  // namespace
