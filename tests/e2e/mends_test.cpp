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

// Feeds the installer broken, unreadable or oversized media and compares what it says with what it
// leaves on drive C:. A test first lays files and setup.ini on `medium_`, then runs the installer
// with a UserScript that waits for the expected boxes and answers them. The refusal tests go
// through `expectRefused`, which also checks that no directory and no desktop object was made. The
// later tests let the installation start and look at the files that arrived.
class Mends : public InstallerTest {
 protected:
  // The script is refused before anything is installed: a message, then the failure.
  void expectRefused(const std::string& script, const std::string& messagePart) {
    medium_.script(script);
    expectRefused(messagePart);
  }
  // The same with the medium as it is.
  void expectRefused(const std::string& messagePart) {
    // The refusal has to come before the directory dialog, so the script answers only two boxes.
    // The exit status is 0 even so: a refusal shows in the messages, not in the status.
    UserScript user;
    user.waitMessage(messagePart).reply("ok").waitMessage(kFailure).reply("ok");
    InstallerRun run = runScript(user);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(contains(run.transcript, "Select Installation Directory")) << run.transcript;
    EXPECT_FALSE(hostExists(hostC("VNDRL")));
    EXPECT_FALSE(hostExists(hostC("EVIL.EXE")));
    EXPECT_TRUE(desktopObjects().empty());
  }
};

TEST_F(Mends, EntriesTooLongAreRefused) {
  medium_.put("OK.DAT", "fine");
  // The limits apply to both sides of an entry: first a key of 64 characters, then a value of 130
  // with a short key.
  expectRefused("[BASE]\nOK.DAT=\n" + std::string(64, 'N') + "=OK.DAT\n", "is too long");
  expectRefused("[BASE]\nOK.DAT=" + std::string(130, 'S') + "\n", "is too long");
}

TEST_F(Mends, EntriesLeavingTheDirectoryAreRefused) {
  medium_.put("EVIL.EXE", "evil");
  // The first three scripts leave through the key (parent directory, drive, root), the last two
  // through the section name.
  for (const char* script : {"[BASE]\n..\\EVIL.EXE=EVIL.EXE\n", "[BASE]\nC:\\EVIL.EXE=EVIL.EXE\n",
                             "[BASE]\n\\EVIL.EXE=EVIL.EXE\n", "[..]\nEVIL.EXE=\n", "[C:\\]\nEVIL.EXE=\n"}) {
    expectRefused(script, "would install outside the installation directory");
  }
}

TEST_F(Mends, ScriptsThatWouldInstallLessAreRefused) {
  for (const char* name : {"A.DAT", "B.DAT", "EVIL.EXE"}) medium_.put(name, name);
  struct Case {
    std::string script, refusal;
  } cases[] = {
      {"[BASE]\nA.DAT=\n[]\nB.DAT=\n", "The section [] of setup.ini has no name."},
      {"[BASE]\nA.DAT=\n=X\nB.DAT=\n", "A key in section [BASE] of setup.ini has no name."},
      {"[BASE]\nA.DAT=\n" + std::string(255, 'K') + "EVIL.EXE=\n",
       "Line 3 of setup.ini is longer than 255 characters."},
      {std::string("[BASE]\nA.DAT=\n\0EVIL.EXE=\nB.DAT=\n", 32), "Line 3 of setup.ini holds a zero byte."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    expectRefused(c.script, c.refusal);
    // A.DAT stands before the bad line, so its absence shows that the script is checked whole
    // before the first copy.
    EXPECT_FALSE(hostExists(installed("A.DAT")));
  }
}

TEST_F(Mends, AScriptThatIsThereButCannotBeReadIsRefused) {
  const std::string script = medium_.host() + "/setup.ini";
  ASSERT_EQ(mkdir(script.c_str(), 0755), 0);
  expectRefused("setup.ini cannot be read (error 5).");
  // The three cases share one path, so each must be removed before the next can be made.
  rmdir(script.c_str());
  ASSERT_EQ(mkfifo(script.c_str(), 0644), 0);  // the run has a time limit of its own
  expectRefused("setup.ini cannot be read (error 110).");
  unlink(script.c_str());
  medium_.put("A.DAT", "a");
  medium_.script("[BASE]\nA.DAT=\n");
  ASSERT_EQ(chmod(script.c_str(), 0), 0);
  // Mode 0 does not stop root from reading, so the run has to give up its privileges for this case
  // to mean anything.
  setUnprivileged();
  expectRefused("setup.ini cannot be read (error 5).");
}

TEST_F(Mends, LongKeysOfSettingsThatAreNotReadDoNotMatter) {
  medium_.put("A.DAT", "a");
  // The second line has 302 characters, beyond the 255 that get a line in [BASE] refused; here it
  // must pass.
  medium_.script("[SETTINGS]\n" + std::string(70, 'S') + "=1\n" + std::string(300, 'N') +
                 "=x\n[BASE]\nA.DAT=\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("A.DAT")), "a");
  EXPECT_EQ(desktopObjects().size(), 3u);
}

// A source that is there but cannot be read fails its file at once: the
// prompt for the disc would come back for ever.
TEST_F(Mends, SourcesThatAreThereButCannotBeReadFailTheirFile) {
  medium_.put("OK.DAT", "ok");
  ASSERT_EQ(mkdir((medium_.host() + "/DIR.DAT").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((medium_.host() + "/FIFO.DAT").c_str(), 0644), 0);
  writeHostFile(prefix() + "/outside", "not on the medium");
  // The link's target lies outside the medium, and the expected answer is error 5, not a copy of
  // the target.
  ASSERT_EQ(symlink((prefix() + "/outside").c_str(), (medium_.host() + "/LINK.DAT").c_str()), 0);
  medium_.put("LOCKED.DAT", "no one may read this");
  ASSERT_EQ(chmod((medium_.host() + "/LOCKED.DAT").c_str(), 0), 0);
  setUnprivileged();
  struct Case {
    const char* source;
    APIRET code;
  } cases[] = {{"DIR.DAT", ERROR_ACCESS_DENIED},
               {"FIFO.DAT", ERROR_OPEN_FAILED},
               {"LINK.DAT", ERROR_ACCESS_DENIED},
               {"LOCKED.DAT", ERROR_ACCESS_DENIED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Without this the directory of the previous case would remain, and the question whether to
    // create it, which the script waits for, would not come.
    std::filesystem::remove_all(installed(""));
    // OK.DAT is listed before the bad source: it is copied first and stays after the failure,
    // while no desktop object is made.
    medium_.script(std::string("[BASE]\nOK.DAT=\nBAD.DAT=") + c.source + "\n");
    UserScript user;
    user.waitWindow("Select Installation Directory")
        .press(1)
        .waitMessage("would you like to create it?")
        .reply("yes")
        .waitMessage("Error " + std::to_string(c.code) + " installing Vandrel for OS/2")
        .reply("ok")
        .waitMessage(kFailure)
        .reply("ok");
    InstallerRun run = runScript(user);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(contains(run.transcript, "Insert disc")) << run.transcript;
    EXPECT_EQ(readHostFile(installed("OK.DAT")), "ok");
    EXPECT_FALSE(hostExists(installed("BAD.DAT")));
    EXPECT_TRUE(desktopObjects().empty());
  }
}

TEST_F(Mends, LongNameListsAreInstalledWhole) {
  // 100 sections and 100 keys of 12 characters: each list needs 1301 bytes.
  std::string script = "[BASE]\n";
  for (int i = 0; i < 100; i++) {
    // The number has 11 digits for every `i`, so with the letter each name has 12 characters:
    // K10000000000 to K10000000099. The list needs 100 * (12 + 1) + 1 = 1301 bytes.
    std::string name = "K" + std::to_string(10000000000 + i);
    script += name + "=SOURCE.DAT\n";
  }
  for (int i = 0; i < 100; i++) script += "[S" + std::to_string(10000000000 + i) + "]\nLAST.DAT=SOURCE.DAT\n";
  medium_.put("SOURCE.DAT", "s");
  medium_.script(script);
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // The last key and the last section are the ones a list cut short would lose.
  EXPECT_EQ(readHostFile(installed("K10000000099")), "s");
  EXPECT_EQ(readHostFile(installed("S10000000099/LAST.DAT")), "s");
}

TEST_F(Mends, ExpansionOntoAFullDiskFails) {
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  ASSERT_TRUE(medium_.putCompressed("BIG.DA_", sampleText(20000, "BIG")));  // about 700 KiB expanded
  medium_.script("[BASE]\nBIG.DAT=BIG.DA_\n");
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 128, [&](const std::string& hostDir) -> std::string {
    // Replaces the drive map, with the small disk as T:. The temporary stream closes at the end of
    // the statement, so the map is written out before the installer starts.
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    UserScript script;
    script.waitWindow("Select Installation Directory")
        .type(1280, "T:\\VNDRL")
        .press(1)
        .waitMessage("would you like to create it?")
        .reply("yes")
        .waitMessage("Error 112 installing Vandrel for OS/2")
        .reply("ok")
        .waitMessage(kFailure)
        .reply("ok");
    InstallerRun run = runInstaller({mediumDir, {}, script.text(), 90});
    // The lambda returns what went wrong, or an empty string. A failed installation still exits
    // with 0, so the success message is looked for separately.
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    return contains(run.transcript, kSuccess) ? "reported as installed" : "";
  }));
}

}  // namespace
