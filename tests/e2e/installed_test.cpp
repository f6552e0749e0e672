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

// Installs software with the real installer, or writes record files by hand, and then checks what
// the installed command reports and removes. Finished installations go through runScript; those to
// be killed are started by startToTheDiscPrompt, which returns while the installer still waits, so
// that the test can send the signal and then collect the process with finishInstaller. The tests
// judge the command by its exit status and output, and by the files left on the host. Records and
// journals are looked for in the installed directory of the prefix.
class Installed : public InstallerTest {
 protected:
  // The tests expect 0 for success, 1 when verify finds a difference, 2 for a wrong command line
  // and 3 when a record is damaged or a removal is refused.
  static ProgramRun command(const std::vector<std::string>& args) { return runProgram("installed", args); }

  // An installation into C:\VNDRL that waits at the disc prompt for its last
  // file, which is not on the medium; the test ends it there.
  StartedInstaller startToTheDiscPrompt() {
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
    // Started directly because runScript returns only once the installer has ended, and the test
    // needs it alive at the prompt.
    StartedInstaller started = startInstaller(options);
    // A fatal assertion cannot be used in a function that returns a value, so this only records
    // the failure; callers check HasFailure() before they go on.
    EXPECT_TRUE(waitForText(started.transcriptPath, "Insert disc in CDROM Drive", 60));
    return started;
  }
};

std::string demoMedium() {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  // The medium is found relative to the directory of the binaries; without the variable the path
  // depends on the working directory.
  return std::string(bin ? bin : "build/bin") + "/../media/demo";
}

TEST_F(Installed, TheDemoIsListedAndVerifiedAndAChangedAndADeletedFileAreReported) {
  // Replaces the drive map from SetUp, so D: is the demo medium and no longer the empty one of the
  // fixture.
  writeDriveMap("D: " + demoMedium() + "\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess), {}, demoMedium());
  ASSERT_EQ(run.status, 0) << run.errors;

  ProgramRun list = command({"list"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_TRUE(contains(list.output, "VNDRL  C:\\VNDRL")) << list.output;
  EXPECT_TRUE(contains(list.output, "completed  5\n")) << list.output;
  ProgramRun show = command({"show", "VNDRL"});
  EXPECT_TRUE(contains(show.output, "Medium:    D:\\\n")) << show.output;
  EXPECT_TRUE(contains(show.output, "created WPFolder <WP_VNDFOLDER> \"Vandrel\" in <WP_DESKTOP>"))
      << show.output;

  // The record is found by its directory here, in lower case and with a trailing backslash;
  // elsewhere the tests use its name.
  ProgramRun verify = command({"verify", "c:\\vndrl\\"});
  EXPECT_EQ(verify.status, 0) << verify.output;
  EXPECT_TRUE(contains(verify.output, "5 intact, 0 changed, 0 missing; 3 objects there, 0 missing"))
      << verify.output;

  // One file is changed and one deleted, so of the five files three stay intact and verify has to
  // end with 1.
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
  // MISSING.DAT is listed but never put on the medium, so the installer stops at the disc prompt
  // after it has dealt with A.DAT and B.DAT.
  medium_.script("[BASE]\nA.DAT=\nB.DAT=\nMISSING.DAT=\n");
  StartedInstaller started = startToTheDiscPrompt();
  ASSERT_FALSE(HasFailure()) << "the installation never reached the disc prompt";
  // Each file is in the journal before it takes its name.
  EXPECT_TRUE(waitForText(prefix() + "/installed/VNDRL.journal", "C:\\VNDRL\\B.DAT", 30));
  // SIGKILL cannot be caught, so the installer gets no chance to note its own end; the outcome
  // "killed" has to be worked out from what it had already written.
  kill(started.pid, SIGKILL);
  finishInstaller(started, 30);

  ProgramRun show = command({"show", "C:\\VNDRL"});
  EXPECT_EQ(show.status, 0) << show.output;
  EXPECT_TRUE(contains(show.output, "Outcome:   killed\n")) << show.output;
  // Only the two files that arrived count, not MISSING.DAT; "first" makes A.DAT 5 bytes long.
  EXPECT_TRUE(contains(show.output, "Files (2):\n  C:\\VNDRL\\A.DAT  5 bytes")) << show.output;
  EXPECT_TRUE(contains(show.output, "Directories created (1):\n  C:\\VNDRL\n")) << show.output;
  // A killed installation still verifies with 0, as what it did record is intact.
  EXPECT_EQ(command({"verify", "VNDRL"}).status, 0);
  // A removal that keeps one file (a link put in its place, not followed)
  // leaves the record with only that; what the journal held does not come back.
  writeHostFile(hostC("ELSEWHERE"), "second");
  // The link's target holds the same text as B.DAT, so comparing contents through the link would
  // find no change. The old file goes first because symlink fails on a name that exists.
  unlink(installed("B.DAT").c_str());
  symlink(hostC("ELSEWHERE").c_str(), installed("B.DAT").c_str());
  ProgramRun removal = command({"remove", "--yes", "VNDRL"});
  EXPECT_FALSE(hostExists(installed("A.DAT"))) << removal.output;
  show = command({"show", "VNDRL"});
  EXPECT_TRUE(contains(show.output, "Outcome:   partly removed\n")) << show.output;
  EXPECT_TRUE(contains(show.output, "Files (1):\n  C:\\VNDRL\\B.DAT")) << show.output;
  ProgramRun forget = command({"forget", "VNDRL"});
  EXPECT_EQ(forget.status, 0) << forget.output;
}

TEST_F(Installed, RemoveKeepsTheUsersEditAndLeavesAnotherInstallationAlone) {
  writeDriveMap("D: " + demoMedium() + "\n");
  ASSERT_EQ(runScript(acceptDefaults(kSuccess), {}, demoMedium()).status, 0);
  // A second installation of the same medium into another directory gives two records that share
  // their desktop objects.
  UserScript elsewhere;
  elsewhere.waitWindow("Select Installation Directory")
      .type(1280, "C:\\OTHER")
      .press(1)
      .waitMessage("would you like to create it?")
      .reply("yes")
      .waitMessage(kSuccess)
      .reply("ok");
  ASSERT_EQ(runScript(elsewhere, {}, demoMedium()).status, 0);
  ASSERT_TRUE(contains(command({"list"}).output, "OTHER  C:\\OTHER"));

  writeHostFile(installed("README"), "my own notes\n");
  // A dry run says "keep" where the real removal says "kept", and VANDREL.EXE has to be there
  // afterwards.
  ProgramRun dry = command({"remove", "--dry-run", "VNDRL"});
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_TRUE(contains(dry.output, "keep     C:\\VNDRL\\README (changed since it was installed)"))
      << dry.output;
  EXPECT_TRUE(hostExists(installed("VANDREL.EXE")));
  // Goes through a shell for the pipe that answers the question with n; declining is no error, so
  // the status is 0.
  EXPECT_EQ(tools::testing::runCommand("echo n | " + toolPath("installed") + " remove VNDRL").status, 0);
  EXPECT_TRUE(hostExists(installed("VANDREL.EXE")));  // not confirmed: nothing goes

  ProgramRun removal = command({"remove", "--yes", "C:\\VNDRL"});
  EXPECT_EQ(removal.status, 0) << removal.output;
  EXPECT_TRUE(contains(removal.output, "kept     C:\\VNDRL\\README (changed since it was installed)"))
      << removal.output;
  // Compares the whole listing, so it also shows that the DATA directory is gone and not just the
  // program.
  EXPECT_EQ(hostListing(hostC("VNDRL")), std::vector<std::string>{"README"});
  EXPECT_EQ(readHost(installed("README")), "my own notes\n");
  // The other installation's files stay, and the objects both used: now the other's.
  EXPECT_TRUE(contains(removal.output, "(the installation OTHER uses it too)")) << removal.output;
  // All three objects still verify for OTHER, so removing VNDRL did not take the shared ones
  // along.
  ProgramRun other = command({"verify", "OTHER"});
  EXPECT_EQ(other.status, 0) << other.output;
  EXPECT_TRUE(contains(other.output, "5 intact, 0 changed, 0 missing; 3 objects there")) << other.output;
  EXPECT_FALSE(contains(command({"list"}).output, "VNDRL")) << command({"list"}).output;

  // Nothing of the user's left: the directory goes.
  unlink(installed("README").c_str());
  ProgramRun last = command({"remove", "--yes", "OTHER"});
  ASSERT_EQ(last.status, 0);
  EXPECT_FALSE(hostExists(hostC("OTHER")));
  // Five files, two directories, the folder and the two programs it held, each counted as it goes.
  EXPECT_TRUE(contains(last.output, "OTHER: 10 removed, 0 kept\n")) << last.output;
  EXPECT_TRUE(desktopObjects().empty());  // the folder and its programs are gone
}

TEST_F(Installed, RemoveOfAKilledInstallationRemovesWhatItInstalled) {
  medium_.put("A.DAT", "first");
  medium_.script("[BASE]\nA.DAT=\nMISSING.DAT=\n");
  StartedInstaller started = startToTheDiscPrompt();
  ASSERT_FALSE(HasFailure()) << "the installation never reached the disc prompt";
  // While it runs, its directory is not removed.
  ProgramRun refused = command({"remove", "--yes", "VNDRL"});
  // The same command succeeds below once the installer is dead, so the refusal comes from the
  // running process and not from the unfinished record.
  EXPECT_EQ(refused.status, 3) << refused.output;
  EXPECT_TRUE(contains(refused.output, "is running")) << refused.output;
  EXPECT_TRUE(hostExists(installed("A.DAT")));
  kill(started.pid, SIGKILL);
  finishInstaller(started, 30);
  ProgramRun removal = command({"remove", "--yes", "VNDRL"});
  EXPECT_EQ(removal.status, 0) << removal.output;
  // The installer created this directory, and with A.DAT removed nothing is left in it, so it goes
  // too.
  EXPECT_FALSE(hostExists(hostC("VNDRL")));
}

TEST_F(Installed, ADamagedOrHostileRecordRemovesNothing) {
  mkdir(hostC("APP").c_str(), 0755);
  writeHostFile(hostC("APP/A"), "abc");
  // The same bytes as APP/A, and its entries below repeat the same size and digest, so only the
  // path can tell that this file must stay.
  writeHostFile(hostC("USER.TXT"), "abc");
  mkdir((prefix() + "/installed").c_str(), 0755);
  const std::string sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::string head = "[Installation]\nName=APP\nDirectory=C:\\APP\nOutcome=completed\n[Entries]\n";
  const std::string good = "File=3 0.000000000 " + sha + " C:\\APP\\A\n";
  // The bad entries are one without a path, one that climbs out of the directory with "..", and
  // one plainly outside it. Each follows a good entry whose file must survive too, so the record
  // has to be refused as a whole before anything is deleted.
  for (const std::string& bad :
       {"File=3 0.0 " + sha + "\n", "File=3 0.000000000 " + sha + " C:\\APP\\..\\USER.TXT\n",
        "File=3 0.000000000 " + sha + " C:\\USER.TXT\n"}) {
    writeHostFile(prefix() + "/installed/APP.ini", head + good + bad);
    ProgramRun removal = command({"remove", "--yes", "APP"});
    EXPECT_EQ(removal.status, 3) << bad << removal.output;
    EXPECT_TRUE(hostExists(hostC("APP/A"))) << bad;
    EXPECT_TRUE(hostExists(hostC("USER.TXT"))) << bad;
  }
  // Two removals at once: the one that finds the other's lock refuses.
  writeHostFile(prefix() + "/installed/APP.ini", head + good);
  // flock holds the lock file while it runs the removal as its child, which then finds the lock
  // taken. The record is valid again here, so the lock is the only reason left to refuse.
  ProgramRun held = tools::testing::runCommand("flock " + prefix() + "/installed/APP.lock " +
                                               toolPath("installed") + " remove --yes APP");
  EXPECT_EQ(held.status, 3) << held.output;
  EXPECT_TRUE(contains(held.output, "another removal")) << held.output;
  EXPECT_TRUE(hostExists(hostC("APP/A")));
}

TEST_F(Installed, ADamagedRecordIsNamedWithItsLine) {
  mkdir((prefix() + "/installed").c_str(), 0755);
  writeHostFile(prefix() + "/installed/BROKEN.ini", "[Installation]\nName=BROKEN\n[Entries]\nFile=1 2\n");
  // The name is given in lower case and still finds BROKEN.
  ProgramRun show = command({"show", "broken"});
  EXPECT_EQ(show.status, 3);
  EXPECT_TRUE(contains(show.output, "/installed/BROKEN.ini: line 4: a malformed File entry")) << show.output;
  ProgramRun list = command({"list"});
  EXPECT_EQ(list.status, 3);
  EXPECT_TRUE(contains(list.output, "BROKEN.ini: line 4")) << list.output;
  // No command, a missing operand, one too many and an unknown command. The broken record is still
  // there, so 2 instead of 3 for "list X" shows that the wrong arguments decide the status.
  for (const auto& wrong :
       std::vector<std::vector<std::string>>{{}, {"verify"}, {"list", "X"}, {"undo", "X"}})
    EXPECT_EQ(command(wrong).status, 2);
}

}  // namespace
