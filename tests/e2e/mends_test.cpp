// Scripts that try what the installer must refuse or must not lose.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/fixture.h"
#include "os2/dos.h"
#include "support/small_drive.h"

namespace {

class Mends : public InstallerTest {
 protected:
  // The script is refused before anything is installed: a message, then the failure.
  void ExpectRefused(const std::string& script, const std::string& messagePart) {
    medium_.Script(script);
    ExpectRefused(messagePart);
  }
  // The same with the medium as it is.
  void ExpectRefused(const std::string& messagePart) {
    UserScript user;
    user.WaitMessage(messagePart).Reply("ok").WaitMessage(kFailure).Reply("ok");
    InstallerRun run = Run(user);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(Contains(run.transcript, "Select Installation Directory")) << run.transcript;
    EXPECT_FALSE(hostExists(hostC("VNDRL")));
    EXPECT_FALSE(hostExists(hostC("EVIL.EXE")));
    EXPECT_TRUE(DesktopObjects().empty());
  }
};

TEST_F(Mends, EntriesTooLongAreRefused) {
  medium_.Put("OK.DAT", "fine");
  ExpectRefused("[BASE]\nOK.DAT=\n" + std::string(64, 'N') + "=OK.DAT\n", "is too long");
  ExpectRefused("[BASE]\nOK.DAT=" + std::string(130, 'S') + "\n", "is too long");
}

TEST_F(Mends, EntriesLeavingTheDirectoryAreRefused) {
  medium_.Put("EVIL.EXE", "evil");
  for (const char* script : {"[BASE]\n..\\EVIL.EXE=EVIL.EXE\n", "[BASE]\nC:\\EVIL.EXE=EVIL.EXE\n",
                             "[BASE]\n\\EVIL.EXE=EVIL.EXE\n", "[..]\nEVIL.EXE=\n", "[C:\\]\nEVIL.EXE=\n"}) {
    ExpectRefused(script, "would install outside the installation directory");
  }
}

TEST_F(Mends, ScriptsThatWouldInstallLessAreRefused) {
  for (const char* name : {"A.DAT", "B.DAT", "EVIL.EXE"}) medium_.Put(name, name);
  struct Case {
    std::string script, refusal;
  } cases[] = {
      {"[BASE]\nA.DAT=\n[]\nB.DAT=\n", "The section [] of setup.ini has no name."},
      {"[BASE]\nA.DAT=\n=X\nB.DAT=\n", "A key in section [BASE] of setup.ini has no name."},
      {"[BASE]\nA.DAT=\n" + std::string(255, 'K') + "EVIL.EXE=\n", "Line 3 of setup.ini is longer than 255 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    ExpectRefused(c.script, c.refusal);
    EXPECT_FALSE(hostExists(Installed("A.DAT")));
  }
}

TEST_F(Mends, AScriptThatIsThereButCannotBeReadIsRefused) {
  const std::string script = medium_.host() + "/setup.ini";
  ASSERT_EQ(mkdir(script.c_str(), 0755), 0);
  ExpectRefused("setup.ini cannot be read (error 5).");
  rmdir(script.c_str());
  ASSERT_EQ(mkfifo(script.c_str(), 0644), 0);  // the run has a time limit of its own
  ExpectRefused("setup.ini cannot be read (error 110).");
}

TEST_F(Mends, LongKeysOfSettingsThatAreNotReadDoNotMatter) {
  medium_.Put("A.DAT", "a");
  medium_.Script("[SETTINGS]\n" + std::string(70, 'S') + "=1\n" + std::string(300, 'N') + "=x\n[BASE]\nA.DAT=\n");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("A.DAT")), "a");
  EXPECT_EQ(DesktopObjects().size(), 3u);
}

// A source that is there but cannot be read fails its file at once: the
// prompt for the disc would come back for ever.
TEST_F(Mends, SourcesThatAreThereButCannotBeReadFailTheirFile) {
  medium_.Put("OK.DAT", "ok");
  ASSERT_EQ(mkdir((medium_.host() + "/DIR.DAT").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((medium_.host() + "/FIFO.DAT").c_str(), 0644), 0);
  writeHostFile(prefix() + "/outside", "not on the medium");
  ASSERT_EQ(symlink((prefix() + "/outside").c_str(), (medium_.host() + "/LINK.DAT").c_str()), 0);
  struct Case {
    const char* source;
    APIRET code;
  } cases[] = {{"DIR.DAT", ERROR_ACCESS_DENIED}, {"FIFO.DAT", ERROR_OPEN_FAILED}, {"LINK.DAT", ERROR_ACCESS_DENIED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::filesystem::remove_all(Installed(""));
    medium_.Script(std::string("[BASE]\nOK.DAT=\nBAD.DAT=") + c.source + "\n");
    UserScript user;
    user.WaitWindow("Select Installation Directory")
        .Press(1)
        .WaitMessage("would you like to create it?")
        .Reply("yes")
        .WaitMessage("Error " + std::to_string(c.code) + " installing Vandrel for OS/2")
        .Reply("ok")
        .WaitMessage(kFailure)
        .Reply("ok");
    InstallerRun run = Run(user);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(Contains(run.transcript, "Insert disc")) << run.transcript;
    EXPECT_EQ(readHostFile(Installed("OK.DAT")), "ok");
    EXPECT_FALSE(hostExists(Installed("BAD.DAT")));
    EXPECT_TRUE(DesktopObjects().empty());
  }
}

TEST_F(Mends, LongNameListsAreInstalledWhole) {
  // 100 sections and 100 keys of 12 characters: each list needs 1301 bytes.
  std::string script = "[BASE]\n";
  for (int i = 0; i < 100; i++) {
    std::string name = "K" + std::to_string(10000000000 + i);
    script += name + "=SOURCE.DAT\n";
  }
  for (int i = 0; i < 100; i++) script += "[S" + std::to_string(10000000000 + i) + "]\nLAST.DAT=SOURCE.DAT\n";
  medium_.Put("SOURCE.DAT", "s");
  medium_.Script(script);
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("K10000000099")), "s");
  EXPECT_EQ(readHostFile(Installed("S10000000099/LAST.DAT")), "s");
}

TEST_F(Mends, ExpansionOntoAFullDiskFails) {
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  ASSERT_TRUE(medium_.PutCompressed("BIG.DA_", SampleText(20000, "BIG")));  // about 700 KiB expanded
  medium_.Script("[BASE]\nBIG.DAT=BIG.DA_\n");
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 128, [&](const std::string& hostDir) -> std::string {
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    UserScript script;
    script.WaitWindow("Select Installation Directory")
        .Type(1280, "T:\\VNDRL")
        .Press(1)
        .WaitMessage("would you like to create it?")
        .Reply("yes")
        .WaitMessage("Error 112 installing Vandrel for OS/2")
        .Reply("ok")
        .WaitMessage(kFailure)
        .Reply("ok");
    InstallerRun run = RunInstaller({mediumDir, {}, script.Text(), 90});
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    return Contains(run.transcript, kSuccess) ? "reported as installed" : "";
  }));
}

}  // namespace
