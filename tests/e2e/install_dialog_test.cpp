// The installation directory dialog: drive letter, free space, creating the directory.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

// Types paths into the installation directory dialog and checks how it answers: by offering to
// create the directory, by refusing the path or by installing. Each test starts from askPath,
// which ends with the button press, and appends the messages and replies that should follow.
// Button 1 accepts the path and button 2 leaves the installer, which also ends with status 0.
// Results are read from the host files, the log, the stored objects or the transcript.
constexpr unsigned kPathField = 1280;
constexpr char kCreateIt[] = "The specified path does not exist, would you like to create it?";

class InstallDialog : public InstallerTest {
 protected:
  void SetUp() override {
    // Must run before put(): until then medium_ has an empty host directory.
    InstallerTest::SetUp();
    medium_.put("README", "text");
  }
};

UserScript askPath(const std::string& path) {
  UserScript script;
  script.waitWindow("Select Installation Directory").type(kPathField, path).press(1);
  return script;
}

TEST_F(InstallDialog, WarningNoStaysAndYesCreatesSeveralLevels) {
  medium_.script("[BASE]\nREADME=\n");
  UserScript script = askPath("C:\\APPS\\A\\B\\");
  script.waitMessage(kCreateIt).reply("no");
  // After "no" the dialog is back with the path still in its field, so pressing 1 again without
  // typing leads to the same question.
  script.waitWindow("Select Installation Directory")
      .press(1)
      .waitMessage(kCreateIt)
      .reply("yes")
      .waitMessage(kSuccess)
      .reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(hostC("APPS/A/B/README")), "text");
  auto objects = desktopObjects();
  // The medium holds only README, yet all three objects are created.
  ASSERT_EQ(objects.size(), 3u);
  // The trailing backslash is gone from every use of the path.
  EXPECT_EQ(objects[1].setup, "EXENAME=C:\\APPS\\A\\B\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\APPS\\A\\B");
}

TEST_F(InstallDialog, CreatePathFailureStaysInTheDialog) {
  medium_.script("[SETTINGS]\nDebug=1\n[BASE]\nREADME=\n");
  // With a file named BLOCK in the way, BLOCK\SUB cannot be created even though the user agrees to
  // it.
  writeHostFile(hostC("BLOCK"), "a file where a directory should go");
  UserScript script = askPath("C:\\BLOCK\\SUB");
  script.waitMessage(kCreateIt).reply("yes").waitMessage("creating directory 'C:\\BLOCK\\SUB'").reply("ok");
  // The error leads back to the dialog and does not end the run, so the script has to leave it
  // with button 2.
  script.waitWindow("Select Installation Directory").press(2);
  InstallerRun run = runScript(script, {"/d"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(setupLog(), "creating new path C:\\BLOCK\\SUB\r\n")) << setupLog();
  EXPECT_TRUE(contains(setupLog(), "Installation aborted\r\n")) << setupLog();
  EXPECT_TRUE(desktopObjects().empty());
}

TEST_F(InstallDialog, PathWithoutDriveLetterIsRefused) {
  medium_.script("[BASE]\nREADME=\n");
  UserScript script = askPath("VNDRL");
  script.waitMessage("must begin with a drive letter").reply("ok");
  // A leading backslash does not help: the path still lacks its drive letter.
  script.waitWindow("Select Installation Directory").type(kPathField, "\\VNDRL").press(1);
  script.waitMessage("must begin with a drive letter").reply("ok");
  script.waitWindow("Select Installation Directory").press(2);
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_FALSE(hostExists(hostC("VNDRL")));
}

// On a small tmpfs as drive T: the message names the drive as typed; equal space is not enough.
TEST_F(InstallDialog, NotEnoughSpaceOnASmallDrive) {
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  // The lambda reports by its return value: an empty string means success, any other text says
  // what went wrong.
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [&](const std::string& hostDir) -> std::string {
    struct statvfs fs = {};
    if (statvfs(hostDir.c_str(), &fs) != 0) return "statvfs failed";
    // Widened before multiplying, so the product is computed in 64 bits: 60 free blocks of 4096
    // bytes give 245760.
    unsigned long long available = (unsigned long long)fs.f_bavail * fs.f_frsize;
    // Opening the file truncates it, so D: has to be written again next to T:. The temporary
    // stream closes at the end of the statement, before the installer reads the map.
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    // Asks for exactly the free space, the boundary case that must be refused.
    std::ofstream(mediumDir + "/setup.ini")
        << "[SETTINGS]\nRequiredSpace=" << available << "\n[BASE]\nREADME=\n";
    std::string expected =
        "There is not enough space on drive t.\n" + std::to_string(available) + " bytes are needed. " +
        std::to_string(available) +
        " bytes are available.\nPlease re-enter the desired path or free up some space on drive t"
        " and continue.";
    UserScript script = askPath("t:\\apps");
    script.waitMessage("There is not enough space on drive t.").reply("ok");
    script.waitWindow("Select Installation Directory").press(2);
    InstallerOptions options{mediumDir, {}, script.text(), 90};
    InstallerRun run = runInstaller(options);
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    // The transcript holds line ends as \n in escaped form, so the expected message goes through
    // shown() first.
    if (!contains(run.transcript, shown(expected)))
      return "message not shown as expected:\n" + run.transcript;

    // One byte less is enough.
    std::ofstream(mediumDir + "/setup.ini")
        << "[SETTINGS]\nRequiredSpace=" << available - 1 << "\n[BASE]\nREADME=\n";
    // The question about creating the directory comes up again because the refused run created
    // nothing.
    UserScript again = askPath("T:\\APPS");
    again.waitMessage(kCreateIt).reply("yes").waitMessage(kSuccess).reply("ok");
    run = runInstaller({mediumDir, {}, again.text(), 90});
    if (run.status != 0 || !contains(run.transcript, kSuccess))
      return "second run failed:\n" + run.transcript;
    std::ifstream installed(hostDir + "/APPS/README");
    std::string text;
    // Reads a single word, which is the whole of README here.
    installed >> text;
    return text == "text" ? "" : "README not installed on T:";
  }));
}

}  // namespace
