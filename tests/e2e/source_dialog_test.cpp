// The source directory dialog, when the installer starts away from setup.ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/fixture.h"

namespace {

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
  std::string elsewhere_;
};

UserScript AskSource(const std::string& path) {
  UserScript script;
  script.WaitWindow("Select Source Directory").Type(kSourceField, path).Press(1);
  return script;
}

TEST_F(SourceDialog, RootOfADriveIsAccepted) {
  medium_.Put("README", "root");
  medium_.Script("[BASE]\nREADME=\n");
  UserScript script = AskSource("D:\\");
  AcceptDefaults(script, kSuccess);
  InstallerRun run = Run(script, {"-d"}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("README")), "root");
  // Looked for as D:\setup.ini; the log is written where the installer was started.
  EXPECT_TRUE(Contains(readHostFile(elsewhere_ + "/setup.log"), "DosQueryPathInfo('D:\\setup.ini') = 0\r\n"));
}

TEST_F(SourceDialog, BadPathsAskAgainOnYes) {
  medium_.Put("INSTALL/README", "below");
  medium_.Put("INSTALL/setup.ini", "[BASE]\nREADME=\n");
  UserScript script = AskSource("D:\\NOPE");
  script.WaitMessage(kNoSuchPath).Reply("yes");
  script.WaitWindow("Select Source Directory").Type(kSourceField, "D:\\").Press(1);
  script.WaitMessage(kNoScript).Reply("yes");
  script.WaitWindow("Select Source Directory").Type(kSourceField, "D:\\INSTALL\\").Press(1);
  AcceptDefaults(script, kSuccess);
  InstallerRun run = Run(script, {}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(run.transcript, "Bad Path")) << run.transcript;
  EXPECT_EQ(readHostFile(Installed("README")), "below");
}

TEST_F(SourceDialog, NoAcceptsAPathWithoutScript) {
  // Both boxes answered No: an empty script, an empty installation that counts as done.
  UserScript script = AskSource("D:\\NOPE");
  script.WaitMessage(kNoSuchPath).Reply("no").WaitMessage(kNoScript).Reply("no");
  AcceptDefaults(script, kSuccess);
  InstallerRun run = Run(script, {}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(DesktopObjects().size(), 3u);
}

TEST_F(SourceDialog, ScriptsWithoutFilesInstallNothing) {
  for (const char* script :
       {"[SETTINGS]\nRequiredSpace=0\n", "", "\x01\x02 junk\nno equals sign\n[unterminated\n"}) {
    std::filesystem::remove_all(hostC("VNDRL"));
    std::filesystem::remove_all(prefix() + "/desktop");
    medium_.Script(script);
    InstallerRun run = Run(AcceptDefaults(kSuccess));
    EXPECT_EQ(run.status, 0) << script << run.transcript << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(hostC("VNDRL"))) << script;
    EXPECT_EQ(DesktopObjects().size(), 3u) << script;
  }
}

TEST_F(SourceDialog, CancelEndsQuietly) {
  UserScript script;
  script.WaitWindow("Select Source Directory").Press(2);
  InstallerRun run = Run(script, {"/d"}, elsewhere_);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(Contains(run.transcript, "Information...")) << run.transcript;
  std::string log = readHostFile(elsewhere_ + "/setup.log");
  EXPECT_TRUE(log.size() >= 22 && log.substr(log.size() - 22) == "Installation aborted\r\n") << log;
  EXPECT_TRUE(DesktopObjects().empty());
}

}  // namespace
