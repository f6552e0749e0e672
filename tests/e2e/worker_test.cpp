// The install worker's three ways, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

class Worker : public InstallerTest {};

std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return bytes;
}

TEST_F(Worker, CopyOffWaitsAndWritesNothing) {
  medium_.Put("README", "r");
  medium_.Put("PART1.DAT", "p");
  medium_.Script("[SETTINGS]\nCopy=0\n[BASE]\nREADME=\n[DATA]\nPART1.DAT=\n");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(std::filesystem::is_directory(Installed("DATA")));
  EXPECT_FALSE(hostExists(Installed("README")));
  EXPECT_FALSE(hostExists(Installed("DATA/PART1.DAT")));
  EXPECT_EQ(DesktopObjects().size(), 3u);
  // Each file takes a second, so the status dialog shows every step; the new
  // directory is announced before its file.
  const std::string status = "text \"Installation Status\" 1540 ";
  size_t readme = run.transcript.find(status + "\"Installing README\"");
  size_t creating = run.transcript.find(status + "\"" + Shown("Creating Directory C:\\VNDRL\\DATA") + "\"");
  size_t part1 = run.transcript.find(status + "\"Installing PART1.DAT\"");
  EXPECT_TRUE(readme < creating && creating < part1) << run.transcript;
  // Without RequiredSpace the listed sizes make the 100 %: one of two bytes is half.
  EXPECT_TRUE(Contains(run.transcript, "text \"Installation Status\" 1539 \"50%\"")) << run.transcript;
}

TEST_F(Worker, CompressionOffCopiesUnderscoreNamesUnchanged) {
  ASSERT_TRUE(medium_.PutCompressed("A.DA_", SampleText(50, "A")));
  medium_.Script("[SETTINGS]\nCompression=FALSE\n[BASE]\nA.DAT=A.DA_\n");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("A.DAT")), readHostFile(medium_.host() + "/A.DA_"));
}

TEST_F(Worker, UnderscoreInTheSourceDirectoryExpandsEveryFile) {
  ASSERT_TRUE(medium_.PutCompressed("MY_DISK/README", SampleText(40, "R")));
  medium_.Put("MY_DISK/setup.ini", "[BASE]\nREADME=\n");
  UserScript script;
  script.WaitWindow("Select Source Directory").Type(201, "D:\\MY_DISK").Press(1);
  AcceptDefaults(script, kSuccess);
  InstallerRun run = Run(script, {}, hostC(""));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("README")), SampleText(40, "R"));
}

TEST_F(Worker, WindowIsKeptBetweenCompressedFiles) {
  // FIRST writes ABC at window positions 1 to 3; SECOND is one match of those positions.
  medium_.Put("FIRST.DA_", Bytes("a0d0a8600000"));
  medium_.Put("SECOND.DA_", Bytes("0002000000"));
  medium_.Script("[BASE]\nFIRST.DAT=FIRST.DA_\nSECOND.DAT=SECOND.DA_\n");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("FIRST.DAT")), "ABC");
  EXPECT_EQ(readHostFile(Installed("SECOND.DAT")), "ABC");
}

TEST_F(Worker, MissingSourceIsAskedForUntilItAppears) {
  medium_.Script("[BASE]\nLATE.DAT=\n");
  // The first answer comes while the file is still missing, so the prompt
  // comes back; the scripted user itself then puts the file on the medium (a
  // snapshot written there) before it answers again.
  const std::string late = medium_.host() + "/LATE.DAT";
  UserScript script;
  script.WaitWindow("Select Installation Directory")
      .Press(1)
      .WaitMessage("would you like to create it?")
      .Reply("yes")
      .WaitMessage("Insert disc in CDROM Drive")
      .Reply("ok")
      .WaitGone()
      .WaitMessage("Insert disc in CDROM Drive")
      .Snapshot(late)
      .Reply("ok")
      .WaitMessage(kSuccess)
      .Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  const std::string put = readHostFile(late);
  EXPECT_FALSE(put.empty());
  EXPECT_EQ(readHostFile(Installed("LATE.DAT")), put);
}

// The disc is changed at the prompt for a missing file: the files after it
// come from the new disc, as when each is read at its turn.
TEST_F(Worker, FilesAfterAPromptComeFromTheDiscGivenThere) {
  medium_.Put("FIRST.DAT", "first disc");
  medium_.Put("AFTER.DAT", "first disc too");
  medium_.Script("[BASE]\nFIRST.DAT=\nLATE.DAT=\nAFTER.DAT=\n");
  const std::string late = medium_.host() + "/LATE.DAT", after = medium_.host() + "/AFTER.DAT";
  UserScript script;
  script.WaitWindow("Select Installation Directory")
      .Press(1)
      .WaitMessage("would you like to create it?")
      .Reply("yes")
      .WaitMessage("Insert disc in CDROM Drive")
      .Snapshot(late)
      .Snapshot(after)
      .Reply("ok")
      .WaitMessage(kSuccess)
      .Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("FIRST.DAT")), "first disc");
  const std::string changed = readHostFile(after);
  EXPECT_NE(changed, "first disc too");
  EXPECT_EQ(readHostFile(Installed("AFTER.DAT")), changed);
  EXPECT_EQ(readHostFile(Installed("LATE.DAT")), readHostFile(late));
}

// A read-only drive T: with the directory already there: the copy and the expansion fail.
TEST_F(Worker, FailedCopyStopsAtThatFile) {
  medium_.Put("A.DAT", "a");
  medium_.Put("B.DAT", "b");
  ASSERT_TRUE(medium_.PutCompressed("C.DA_", SampleText(30, "C")));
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
      user.WaitWindow("Select Installation Directory")
          .Type(1280, "T:\\VNDRL")
          .Press(1)
          .WaitMessage("installing Vandrel for OS/2")
          .Reply("ok")
          .WaitMessage(kFailure)
          .Reply("ok");
      InstallerRun run = RunInstaller({mediumDir, {"/d"}, user.Text(), 90});
      std::string log = ReadHost(mediumDir + "/setup.log");
      if (run.status != 0)
        failures += "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
      if (!Contains(run.transcript, " installing Vandrel for OS/2\" 0x0000"))
        failures += "no error shown\n" + run.transcript;
      if (Contains(log, "Copy 'D:\\A.DAT'")) failures += "went on after the failure\n" + log;
      if (Contains(script, "B.DAT=") &&
          !Contains(log, "during DosCopy(D:\\B.DAT, T:\\VNDRL\\B.DAT, 1)\r\n")) {
        failures += "no DosCopy line\n" + log;
      }
    }
    return failures;
  }));
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(Worker, FailedExpansionFailsThatFile) {
  ASSERT_TRUE(medium_.PutCompressed("B.DA_", SampleText(30, "B")));
  medium_.Script("[BASE]\nB.DAT=B.DA_\n");
  std::filesystem::create_directories(Installed("B.DAT"));
  UserScript script;
  script.WaitWindow("Select Installation Directory")
      .Press(1)
      .WaitMessage("installing Vandrel for OS/2")
      .Reply("ok")
      .WaitMessage(kFailure)
      .Reply("ok");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(Contains(run.transcript, "Error 5 installing Vandrel for OS/2")) << run.transcript;
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(Worker, TruncatedCompressedFileEndsWithStatusOne) {
  ASSERT_TRUE(medium_.PutCompressed("FULL.DA_", SampleText(100, "T")));
  std::string compressed = readHostFile(medium_.host() + "/FULL.DA_");
  medium_.Put("CUT.DA_", compressed.substr(0, compressed.size() - 3));
  medium_.Script("[BASE]\nCUT.DAT=CUT.DA_\n");
  UserScript script = AcceptDefaults("Severe file expansion error!");
  InstallerRun run = Run(script);
  EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
  EXPECT_FALSE(Contains(run.transcript, kSuccess));
  EXPECT_TRUE(DesktopObjects().empty());
}

}  // namespace
