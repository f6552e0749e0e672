// The source directory dialog, when the installer starts away from setup.ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/fixture.h"

namespace {

// The installer is started in C:\ELSEWHERE, where no setup script lies, and a scripted user
// answers the dialog that asks for the source. The tests build their answers on askSource, or
// write them out for Cancel, and check the transcript, installed files, log or desktop objects.
// ScriptsWithoutFilesInstallNothing differs: it does not pass elsewhere_ and varies the script on
// the medium instead.
constexpr unsigned kSourceField = 201;
constexpr char kNoSuchPath[] = "The specified path does not exist, please enter another.";
constexpr char kNoScript[] = "The specified path does not contain installation files, please enter another.";

class SourceDialog : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    setCurrentDir("\\ELSEWHERE");
    elsewhere_ = hostC("ELSEWHERE");
  }
  // Host path of C:\ELSEWHERE: the directory the runs start in, and where their setup.log is read.
  std::string elsewhere_;
};

// Answers the dialog once and stops there; the caller appends what should follow, a message box or
// the remaining defaults.
UserScript askSource(const std::string& path) {
  UserScript script;
  script.waitWindow("Select Source Directory").type(kSourceField, path).press(1);
  return script;
}

TEST_F(SourceDialog, RootOfADriveIsAccepted) {
  medium_.put("README", "root");
  medium_.script("[BASE]\nREADME=\n");
  // The typed path already ends in a backslash, so the file name has to be joined without a second
  // one, as the log line checked below shows.
  UserScript script = askSource("D:\\");
  acceptDefaults(script, kSuccess);
  InstallerRun run = runScript(script, {"-d"}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("README")), "root");
  // Looked for as D:\setup.ini; the log is written where the installer was started.
  EXPECT_TRUE(contains(readHostFile(elsewhere_ + "/setup.log"), "DosQueryPathInfo('D:\\setup.ini') = 0\r\n"));
}

TEST_F(SourceDialog, BadPathsAskAgainOnYes) {
  medium_.put("INSTALL/README", "below");
  medium_.put("INSTALL/setup.ini", "[BASE]\nREADME=\n");
  UserScript script = askSource("D:\\NOPE");
  script.waitMessage(kNoSuchPath).reply("yes");
  script.waitWindow("Select Source Directory").type(kSourceField, "D:\\").press(1);
  script.waitMessage(kNoScript).reply("yes");
  script.waitWindow("Select Source Directory").type(kSourceField, "D:\\INSTALL\\").press(1);
  acceptDefaults(script, kSuccess);
  InstallerRun run = runScript(script, {}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Bad Path")) << run.transcript;
  EXPECT_EQ(readHostFile(installed("README")), "below");
}

TEST_F(SourceDialog, NoAcceptsAPathWithoutScript) {
  // Both boxes answered No: an empty script, an empty installation that counts as done.
  UserScript script = askSource("D:\\NOPE");
  // The two checks are separate: No to the first keeps D:\NOPE, which then fails the second as
  // well.
  script.waitMessage(kNoSuchPath).reply("no").waitMessage(kNoScript).reply("no");
  acceptDefaults(script, kSuccess);
  InstallerRun run = runScript(script, {}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(desktopObjects().size(), 3u);
}

TEST_F(SourceDialog, ScriptsWithoutFilesInstallNothing) {
  // Settings without files, an empty script, and junk with control bytes and an unclosed section
  // header.
  for (const char* script :
       {"[SETTINGS]\nRequiredSpace=0\n", "", "\x01\x02 junk\nno equals sign\n[unterminated\n"}) {
    // Clears the previous round, so that the directory and the three objects found below come from
    // this run.
    std::filesystem::remove_all(hostC("VNDRL"));
    std::filesystem::remove_all(prefix() + "/desktop");
    medium_.script(script);
    InstallerRun run = runScript(acceptDefaults(kSuccess));
    EXPECT_EQ(run.status, 0) << script << run.transcript << run.errors;
    // is_empty throws for a missing path, so the directory must be created even when no file goes
    // into it.
    EXPECT_TRUE(std::filesystem::is_empty(hostC("VNDRL"))) << script;
    EXPECT_EQ(desktopObjects().size(), 3u) << script;
  }
}

TEST_F(SourceDialog, CancelEndsQuietly) {
  UserScript script;
  script.waitWindow("Select Source Directory").press(2);
  InstallerRun run = runScript(script, {"/d"}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // The title of the closing success box, which must not appear after Cancel.
  EXPECT_FALSE(contains(run.transcript, "Information...")) << run.transcript;
  std::string log = readHostFile(elsewhere_ + "/setup.log");
  // The text is 20 characters plus CR LF, hence 22. The size is tested first because a shorter log
  // would make the subtraction wrap and substr throw.
  EXPECT_TRUE(log.size() >= 22 && log.substr(log.size() - 22) == "Installation aborted\r\n") << log;
  EXPECT_TRUE(desktopObjects().empty());
}

}  // namespace
