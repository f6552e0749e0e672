// The install worker's three ways, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

class Worker : public InstallerTest {};

std::string bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return bytes;
}

TEST_F(Worker, CopyOffWaitsAndWritesNothing) {
  medium_.put("README", "r");
  medium_.put("PART1.DAT", "p");
  medium_.script("[SETTINGS]\nCopy=0\n[BASE]\nREADME=\n[DATA]\nPART1.DAT=\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(std::filesystem::is_directory(installed("DATA")));
  EXPECT_FALSE(hostExists(installed("README")));
  EXPECT_FALSE(hostExists(installed("DATA/PART1.DAT")));
  EXPECT_EQ(desktopObjects().size(), 3u);
  // Each file takes a second, so the status dialog shows every step; the new
  // directory is announced before its file.
  const std::string status = "text \"Installation Status\" 1540 ";
  size_t readme = run.transcript.find(status + "\"Installing README\"");
  size_t creating = run.transcript.find(status + "\"" + shown("Creating Directory C:\\VNDRL\\DATA") + "\"");
  size_t part1 = run.transcript.find(status + "\"Installing PART1.DAT\"");
  EXPECT_TRUE(readme < creating && creating < part1) << run.transcript;
  // Without RequiredSpace the listed sizes make the 100 %: one of two bytes is half.
  EXPECT_TRUE(contains(run.transcript, "text \"Installation Status\" 1539 \"50%\"")) << run.transcript;
}

TEST_F(Worker, CompressionOffCopiesUnderscoreNamesUnchanged) {
  ASSERT_TRUE(medium_.putCompressed("A.DA_", sampleText(50, "A")));
  medium_.script("[SETTINGS]\nCompression=FALSE\n[BASE]\nA.DAT=A.DA_\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("A.DAT")), readHostFile(medium_.host() + "/A.DA_"));
}

TEST_F(Worker, UnderscoreInTheSourceDirectoryExpandsEveryFile) {
  ASSERT_TRUE(medium_.putCompressed("MY_DISK/README", sampleText(40, "R")));
  medium_.put("MY_DISK/setup.ini", "[BASE]\nREADME=\n");
  UserScript script;
  script.waitWindow("Select Source Directory").type(201, "D:\\MY_DISK").press(1);
  acceptDefaults(script, kSuccess);
  InstallerRun run = runScript(script, {}, hostC(""));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("README")), sampleText(40, "R"));
}

TEST_F(Worker, WindowIsKeptBetweenCompressedFiles) {
  // FIRST writes ABC at window positions 1 to 3; SECOND is one match of those positions.
  medium_.put("FIRST.DA_", bytes("a0d0a8600000"));
  medium_.put("SECOND.DA_", bytes("0002000000"));
  medium_.script("[BASE]\nFIRST.DAT=FIRST.DA_\nSECOND.DAT=SECOND.DA_\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("FIRST.DAT")), "ABC");
  EXPECT_EQ(readHostFile(installed("SECOND.DAT")), "ABC");
}

// Into the default directory, made on the way, up to the first prompt for the disc.
UserScript upToTheDiscPrompt() {
  UserScript script;
  script.waitWindow("Select Installation Directory")
      .press(1)
      .waitMessage("would you like to create it?")
      .reply("yes")
      .waitMessage("Insert disc in CDROM Drive");
  return script;
}

TEST_F(Worker, MissingSourceIsAskedForUntilItAppears) {
  medium_.script("[BASE]\nLATE.DAT=\n");
  // The first answer comes while the file is still missing, so the prompt
  // comes back; the scripted user itself then puts the file on the medium (a
  // snapshot written there) before it answers again.
  const std::string late = medium_.host() + "/LATE.DAT";
  UserScript script = upToTheDiscPrompt();
  script.reply("ok")
      .waitGone()
      .waitMessage("Insert disc in CDROM Drive")
      .snapshot(late)
      .reply("ok")
      .waitMessage(kSuccess)
      .reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  const std::string put = readHostFile(late);
  EXPECT_FALSE(put.empty());
  EXPECT_EQ(readHostFile(installed("LATE.DAT")), put);
}

// The disc is changed at the prompt for a missing file: the files after it
// come from the new disc, as when each is read at its turn.
TEST_F(Worker, FilesAfterAPromptComeFromTheDiscGivenThere) {
  medium_.put("FIRST.DAT", "first disc");
  medium_.put("AFTER.DAT", "first disc too");
  medium_.script("[BASE]\nFIRST.DAT=\nLATE.DAT=\nAFTER.DAT=\n");
  const std::string late = medium_.host() + "/LATE.DAT", after = medium_.host() + "/AFTER.DAT";
  UserScript script = upToTheDiscPrompt();
  script.snapshot(late).snapshot(after).reply("ok").waitMessage(kSuccess).reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("FIRST.DAT")), "first disc");
  const std::string changed = readHostFile(after);
  EXPECT_NE(changed, "first disc too");
  EXPECT_EQ(readHostFile(installed("AFTER.DAT")), changed);
  EXPECT_EQ(readHostFile(installed("LATE.DAT")), readHostFile(late));
}

// A read-only drive T: with the directory already there: the copy and the expansion fail.
TEST_F(Worker, FailedCopyStopsAtThatFile) {
  medium_.put("A.DAT", "a");
  medium_.put("B.DAT", "b");
  ASSERT_TRUE(medium_.putCompressed("C.DA_", sampleText(30, "C")));
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [&](const std::string& hostDir) -> std::string {
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    std::filesystem::create_directories(hostDir + "/VNDRL");
    if (!remountReadOnly(hostDir)) return "cannot make T: read-only";
    std::string failures;
    for (const char* script : {"[SETTINGS]\nDebug=1\n[BASE]\nB.DAT=\nA.DAT=\n",
                               "[SETTINGS]\nDebug=1\n[BASE]\nC.DAT=C.DA_\nA.DAT=\n"}) {
      std::ofstream(mediumDir + "/setup.ini") << script;
      UserScript user;
      user.waitWindow("Select Installation Directory")
          .type(1280, "T:\\VNDRL")
          .press(1)
          .waitMessage("installing Vandrel for OS/2")
          .reply("ok")
          .waitMessage(kFailure)
          .reply("ok");
      InstallerRun run = runInstaller({mediumDir, {"/d"}, user.text(), 90});
      std::string log = readHost(mediumDir + "/setup.log");
      if (run.status != 0)
        failures += "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
      if (!contains(run.transcript, " installing Vandrel for OS/2\" 0x0000"))
        failures += "no error shown\n" + run.transcript;
      if (contains(log, "Copy 'D:\\A.DAT'")) failures += "went on after the failure\n" + log;
      if (contains(script, "B.DAT=") &&
          !contains(log, "during DosCopy(D:\\B.DAT, T:\\VNDRL\\B.DAT, 1)\r\n")) {
        failures += "no DosCopy line\n" + log;
      }
    }
    return failures;
  }));
  EXPECT_TRUE(desktopObjects().empty());
}

TEST_F(Worker, FailedExpansionFailsThatFile) {
  ASSERT_TRUE(medium_.putCompressed("B.DA_", sampleText(30, "B")));
  medium_.script("[BASE]\nB.DAT=B.DA_\n");
  std::filesystem::create_directories(installed("B.DAT"));
  UserScript script;
  script.waitWindow("Select Installation Directory")
      .press(1)
      .waitMessage("installing Vandrel for OS/2")
      .reply("ok")
      .waitMessage(kFailure)
      .reply("ok");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Error 5 installing Vandrel for OS/2")) << run.transcript;
  EXPECT_TRUE(desktopObjects().empty());
}

TEST_F(Worker, TruncatedCompressedFileEndsWithStatusOne) {
  ASSERT_TRUE(medium_.putCompressed("FULL.DA_", sampleText(100, "T")));
  std::string compressed = readHostFile(medium_.host() + "/FULL.DA_");
  medium_.put("CUT.DA_", compressed.substr(0, compressed.size() - 3));
  medium_.script("[BASE]\nCUT.DAT=CUT.DA_\n");
  UserScript script = acceptDefaults("Severe file expansion error!");
  InstallerRun run = runScript(script);
  EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
  EXPECT_FALSE(contains(run.transcript, kSuccess));
  EXPECT_TRUE(desktopObjects().empty());
}

}  // namespace
