// The install worker's three ways, and its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/fixture.h"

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
  script.WaitWindow("Select Installation Directory").Press(1).WaitMessage("would you like to create it?")
      .Reply("yes").WaitMessage(kSuccess).Reply("ok");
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
  UserScript script;
  script.WaitWindow("Select Installation Directory").Press(1).WaitMessage("would you like to create it?")
      .Reply("yes").WaitMessage("Insert disc in CDROM Drive").Sleep(1500).Reply("ok")
      .WaitMessage(kSuccess).Reply("ok");
  InstallerOptions options{medium_.host(), {}, script.Text(), 60};
  StartedInstaller started = StartInstaller(options);
  ASSERT_TRUE(WaitForText(started.transcriptPath, "Insert disc in CDROM Drive", 30));
  medium_.Put("LATE.DAT", "at last");
  InstallerRun run = FinishInstaller(started, 60);
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("LATE.DAT")), "at last");
}

TEST_F(Worker, FailedCopyStopsAtThatFile) {
  medium_.Put("A.DAT", "a");
  medium_.Put("B.DAT", "b");
  medium_.Put("C.DAT", "c");
  medium_.Script("[BASE]\nA.DAT=\nB.DAT=\nC.DAT=\n");
  std::filesystem::create_directories(Installed("B.DAT"));  // a directory where B.DAT should go
  UserScript script;
  script.WaitWindow("Select Installation Directory").Press(1).WaitMessage("installing Vandrel for OS/2")
      .Reply("ok").WaitMessage(kFailure).Reply("ok");
  InstallerRun run = Run(script, {"/d"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("A.DAT")), "a");
  EXPECT_FALSE(hostExists(Installed("C.DAT")));
  EXPECT_TRUE(Contains(run.transcript, "Error 5 installing Vandrel for OS/2")) << run.transcript;
  EXPECT_TRUE(Contains(Log(), "Error 5 during DosCopy(D:\\B.DAT, C:\\VNDRL\\B.DAT, 1)\r\n")) << Log();
  EXPECT_TRUE(DesktopObjects().empty());
}

TEST_F(Worker, FailedExpansionFailsThatFile) {
  ASSERT_TRUE(medium_.PutCompressed("B.DA_", SampleText(30, "B")));
  medium_.Script("[BASE]\nB.DAT=B.DA_\n");
  std::filesystem::create_directories(Installed("B.DAT"));
  UserScript script;
  script.WaitWindow("Select Installation Directory").Press(1).WaitMessage("installing Vandrel for OS/2")
      .Reply("ok").WaitMessage(kFailure).Reply("ok");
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
