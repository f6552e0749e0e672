// The record the platform keeps of an installation, read with the installed
// command: the demo installed and verified, and a killed installation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "e2e/fixture.h"
#include "tools/run_program.h"

namespace {

using tools::testing::ProgramRun;
using tools::testing::runProgram;

class Installed : public InstallerTest {
 protected:
  static ProgramRun command(const std::vector<std::string>& args) { return runProgram("installed", args); }
};

std::string demoMedium() {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/../media/demo";
}

TEST_F(Installed, TheDemoIsListedAndVerifiedAndAChangedAndADeletedFileAreReported) {
  writeDriveMap("D: " + demoMedium() + "\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess), {}, demoMedium());
  ASSERT_EQ(run.status, 0) << run.errors;

  ProgramRun list = command({"list"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_TRUE(contains(list.output, "VNDRL  C:\\VNDRL")) << list.output;
  EXPECT_TRUE(contains(list.output, "completed  5\n")) << list.output;
  ProgramRun show = command({"show", "VNDRL"});
  EXPECT_TRUE(contains(show.output, "Medium:    D:\\\n")) << show.output;
  EXPECT_TRUE(contains(show.output, "created WPFolder <WP_VNDFOLDER> \"Vandrel\" in <WP_DESKTOP>")) << show.output;

  ProgramRun verify = command({"verify", "c:\\vndrl\\"});
  EXPECT_EQ(verify.status, 0) << verify.output;
  EXPECT_TRUE(contains(verify.output, "5 intact, 0 changed, 0 missing; 3 objects there, 0 missing"))
      << verify.output;

  writeHostFile(installed("README"), readHost(installed("README")) + "my note\n");
  ASSERT_EQ(unlink(installed("DATA/PART2.DAT").c_str()), 0);
  verify = command({"verify", "C:\\VNDRL"});
  EXPECT_EQ(verify.status, 1) << verify.output;
  EXPECT_TRUE(contains(verify.output, "changed  C:\\VNDRL\\README\n")) << verify.output;
  EXPECT_TRUE(contains(verify.output, "missing  C:\\VNDRL\\DATA\\PART2.DAT\n")) << verify.output;
  EXPECT_TRUE(contains(verify.output, "intact   C:\\VNDRL\\VANDREL.EXE\n")) << verify.output;

  EXPECT_EQ(command({"forget", "VNDRL"}).status, 0);
  EXPECT_TRUE(contains(command({"list"}).output, "No installation is recorded"));
  EXPECT_TRUE(hostExists(installed("README")));  // forgetting removes nothing installed
}

TEST_F(Installed, AKillMidInstallationLeavesAKilledRecordOfWhatWasInstalled) {
  medium_.put("A.DAT", "first");
  medium_.put("B.DAT", "second");
  medium_.script("[BASE]\nA.DAT=\nB.DAT=\nMISSING.DAT=\n");
  UserScript script;
  script.waitWindow("Select Installation Directory")
      .press(1)
      .waitMessage("would you like to create it?")
      .reply("yes")
      .waitMessage("Insert disc in CDROM Drive")
      .waitMessage(kSuccess);  // never comes: the test ends it first
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  options.script = script.text();
  StartedInstaller started = startInstaller(options);
  ASSERT_TRUE(waitForText(started.transcriptPath, "Insert disc in CDROM Drive", 60));
  kill(started.pid, SIGKILL);
  finishInstaller(started, 30);

  ProgramRun show = command({"show", "C:\\VNDRL"});
  EXPECT_EQ(show.status, 0) << show.output;
  EXPECT_TRUE(contains(show.output, "Outcome:   killed\n")) << show.output;
  EXPECT_TRUE(contains(show.output, "Files (2):\n  C:\\VNDRL\\A.DAT  5 bytes")) << show.output;
  EXPECT_TRUE(contains(show.output, "Directories created (1):\n  C:\\VNDRL\n")) << show.output;
  EXPECT_EQ(command({"verify", "VNDRL"}).status, 0);
  ProgramRun forget = command({"forget", "VNDRL"});
  EXPECT_EQ(forget.status, 0) << forget.output;
}

TEST_F(Installed, ADamagedRecordIsNamedWithItsLine) {
  mkdir((prefix() + "/installed").c_str(), 0755);
  writeHostFile(prefix() + "/installed/BROKEN.ini", "[Installation]\nName=BROKEN\n[Entries]\nFile=1 2\n");
  ProgramRun show = command({"show", "broken"});
  EXPECT_EQ(show.status, 3);
  EXPECT_TRUE(contains(show.output, "/installed/BROKEN.ini: line 4: a malformed File entry")) << show.output;
  ProgramRun list = command({"list"});
  EXPECT_EQ(list.status, 3);
  EXPECT_TRUE(contains(list.output, "BROKEN.ini: line 4")) << list.output;
  for (const auto& wrong : std::vector<std::vector<std::string>>{{}, {"verify"}, {"list", "X"}, {"undo", "X"}})
    EXPECT_EQ(command(wrong).status, 2);
}

}  // namespace
