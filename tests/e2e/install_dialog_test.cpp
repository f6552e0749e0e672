// The installation directory dialog: drive letter, free space, creating the directory.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

constexpr unsigned kPathField = 1280;
constexpr char kCreateIt[] = "The specified path does not exist, would you like to create it?";

class InstallDialog : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    medium_.Put("README", "text");
  }
};

UserScript AskPath(const std::string& path) {
  UserScript script;
  script.WaitWindow("Select Installation Directory").Type(kPathField, path).Press(1);
  return script;
}

TEST_F(InstallDialog, WarningNoStaysAndYesCreatesSeveralLevels) {
  medium_.Script("[BASE]\nREADME=\n");
  UserScript script = AskPath("C:\\APPS\\A\\B\\");
  script.WaitMessage(kCreateIt).Reply("no");
  script.WaitWindow("Select Installation Directory")
      .Press(1)
      .WaitMessage(kCreateIt)
      .Reply("yes")
      .WaitMessage(kSuccess)
      .Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(hostC("APPS/A/B/README")), "text");
  auto objects = DesktopObjects();
  ASSERT_EQ(objects.size(), 3u);
  // The trailing backslash is gone from every use of the path.
  EXPECT_EQ(objects[1].setup, "EXENAME=C:\\APPS\\A\\B\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\APPS\\A\\B");
}

TEST_F(InstallDialog, CreatePathFailureStaysInTheDialog) {
  medium_.Script("[SETTINGS]\nDebug=1\n[BASE]\nREADME=\n");
  writeHostFile(hostC("BLOCK"), "a file where a directory should go");
  UserScript script = AskPath("C:\\BLOCK\\SUB");
  script.WaitMessage(kCreateIt).Reply("yes").WaitMessage("creating directory 'C:\\BLOCK\\SUB'").Reply("ok");
  script.WaitWindow("Select Installation Directory").Press(2);
  InstallerRun run = Run(script, {"/d"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(Log(), "creating new path C:\\BLOCK\\SUB\r\n")) << Log();
  EXPECT_TRUE(Contains(Log(), "Installation aborted\r\n")) << Log();
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(InstallDialog, PathWithoutDriveLetterIsRefused) {
  medium_.Script("[BASE]\nREADME=\n");
  UserScript script = AskPath("VNDRL");
  script.WaitMessage("must begin with a drive letter").Reply("ok");
  script.WaitWindow("Select Installation Directory").Type(kPathField, "\\VNDRL").Press(1);
  script.WaitMessage("must begin with a drive letter").Reply("ok");
  script.WaitWindow("Select Installation Directory").Press(2);
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(hostExists(hostC("VNDRL")));
}

// On a small tmpfs as drive T: the message names the drive as typed; equal space is not enough.
TEST_F(InstallDialog, NotEnoughSpaceOnASmallDrive) {
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [&](const std::string& hostDir) -> std::string {
    struct statvfs fs = {};
    if (statvfs(hostDir.c_str(), &fs) != 0) return "statvfs failed";
    unsigned long long available = (unsigned long long)fs.f_bavail * fs.f_frsize;
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    std::ofstream(mediumDir + "/setup.ini")
        << "[SETTINGS]\nRequiredSpace=" << available << "\n[BASE]\nREADME=\n";
    std::string expected =
        "There is not enough space on drive t.\n" + std::to_string(available) + " bytes are needed. " +
        std::to_string(available) +
        " bytes are available.\nPlease re-enter the desired path or free up some space on drive t"
        " and continue.";
    UserScript script = AskPath("t:\\apps");
    script.WaitMessage("There is not enough space on drive t.").Reply("ok");
    script.WaitWindow("Select Installation Directory").Press(2);
    InstallerOptions options{mediumDir, {}, script.Text(), 90};
    InstallerRun run = RunInstaller(options);
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    if (!Contains(run.transcript, Shown(expected)))
      return "message not shown as expected:\n" + run.transcript;

    // One byte less is enough.
    std::ofstream(mediumDir + "/setup.ini")
        << "[SETTINGS]\nRequiredSpace=" << available - 1 << "\n[BASE]\nREADME=\n";
    UserScript again = AskPath("T:\\APPS");
    again.WaitMessage(kCreateIt).Reply("yes").WaitMessage(kSuccess).Reply("ok");
    run = RunInstaller({mediumDir, {}, again.Text(), 90});
    if (run.status != 0 || !Contains(run.transcript, kSuccess))
      return "second run failed:\n" + run.transcript;
    std::ifstream installed(hostDir + "/APPS/README");
    std::string text;
    installed >> text;
    return text == "text" ? "" : "README not installed on T:";
  }));
}

}  // namespace
