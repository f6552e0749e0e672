// The platform's record of an installation: made for a process that read a
// setup.ini, from the calls that create things, and read back by the
// installed command's verification.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "os2/crt.h"
#include "os2/dos.h"
#include "os2/dos/content_digest.h"
#include "os2/dos/installation_record.h"
#include "os2/dos/installation_recorder.h"
#include "os2/installed/verification.h"
#include "os2/wp.h"
#include "support/temp_prefix.h"

namespace {

using os2::dos::InstallationRecord;
using os2::installed::FileState;

// SHA-256 of "abc" and of nothing.
constexpr char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Recording starts when the process opens a setup.ini; the tests then create things through the
// platform's calls, close the record and load it back to compare. The recorder's state belongs to
// the whole process, so a record must be closed before the next one starts: closedRecord does it
// before loading, and TearDown does it for tests that leave one open. The record's name comes from
// where the things went: VNDRL for C:\VNDRL, C_ROOT for files put straight into C:\.
class Recorder : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    mkdir(hostC("MEDIUM").c_str(), 0755);
    mkdir(hostC("OLD").c_str(), 0755);
    writeHostFile(hostC("MEDIUM/setup.ini"), "[BASE]\nA.DAT=\n");
    writeHostFile(hostC("MEDIUM/A.DAT"), "abc");
    writeHostFile(hostC("MEDIUM/E.DAT"), "");
  }
  void TearDown() override {
    // Closed before the base class takes down the prefix that the record is kept in.
    os2::dos::closeInstallationRecord();
    TempPrefix::TearDown();
  }

  // Opening the script is enough to start the recording; nothing is read from it. A failed ASSERT
  // here leaves only this function, and the calling test goes on.
  static void readScript() {
    std::FILE* script = os2::fopen("C:\\MEDIUM\\SETUP.INI", "r");
    ASSERT_NE(script, nullptr);
    std::fclose(script);
  }

  static InstallationRecord closedRecord(const std::string& name) {
    os2::dos::closeInstallationRecord();
    InstallationRecord record;
    std::string error;
    // ASSERT cannot be used in a function that returns a value, so after a failed load the caller
    // gets the record as it stands.
    EXPECT_TRUE(os2::dos::loadRecord(name, &record, &error)) << error;
    return record;
  }
};

TEST_F(Recorder, AProcessThatReadNoScriptRecordsNothing) {
  ASSERT_EQ(DosCreateDir("C:\\VNDRL", nullptr), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", "C:\\VNDRL\\A.DAT", 0), NO_ERROR);
  os2::dos::closeInstallationRecord();
  EXPECT_TRUE(os2::dos::recordNames().empty());
  EXPECT_FALSE(hostExists(prefix() + "/installed"));
}

TEST_F(Recorder, RecordsFilesDirectoriesItMadeAndTheMedium) {
  readScript();
  ASSERT_EQ(DosCreateDir("C:\\VNDRL", nullptr), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", "C:\\VNDRL\\A.DAT", 0), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\E.DAT", "C:\\VNDRL\\E.DAT", 0), NO_ERROR);
  // OLD was made by SetUp, so this call creates nothing and the record must list one directory,
  // not two.
  EXPECT_EQ(DosCreateDir("C:\\OLD", nullptr), ERROR_ACCESS_DENIED);  // there before: not the installation's
  // A stream's output, as an expansion writes it.
  std::FILE* out = os2::openReplacement("C:\\VNDRL\\B.DAT", "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("abc", out);
  ASSERT_EQ(os2::commitReplacement(out), 0);
  // A copy that fails makes the outcome a failure.
  EXPECT_NE(DosCopy("C:\\MEDIUM\\NONE.DAT", "C:\\VNDRL\\NONE.DAT", 0), NO_ERROR);

  InstallationRecord record = closedRecord("VNDRL");
  EXPECT_EQ(record.directory, "C:\\VNDRL");
  EXPECT_EQ(record.medium, "C:\\MEDIUM");
  EXPECT_EQ(record.outcome, "completed");  // a missing source is the installer's to report, not a creation's
  // The entries stand in the order of creation, A, E, B, and the copy that failed adds none.
  ASSERT_EQ(record.files.size(), 3u);
  EXPECT_EQ(record.files[0].path, "C:\\VNDRL\\A.DAT");
  EXPECT_EQ(record.files[0].sha256, kAbc);
  EXPECT_EQ(record.files[1].sha256, kEmpty);
  EXPECT_EQ(record.files[2].path, "C:\\VNDRL\\B.DAT");
  EXPECT_EQ(record.files[2].sha256, kAbc);
  ASSERT_EQ(record.directories.size(), 1u);
  EXPECT_EQ(record.directories[0], "C:\\VNDRL");
  EXPECT_FALSE(hostExists(prefix() + "/installed/VNDRL.journal"));
}

TEST_F(Recorder, AStreamsDigestIsTakenAsItIsWrittenAndASeekedOneIsReadBack) {
  readScript();
  std::string content;
  // Counting numbers up to at least 3 MiB never repeat a block, so a piece lost, doubled or
  // swapped would change the digest.
  for (int i = 0; content.size() < (3u << 20); ++i) content += std::to_string(i) + ' ';
  os2::dos::ContentDigest whole;
  whole.add(content.data(), content.size());
  const std::string expected = whole.hex();
  std::FILE* out = os2::openReplacement("C:\\BIG.DAT", "wb");
  ASSERT_NE(out, nullptr);
  // The pieces grow as 1, 10, 37, 118 and so on, which makes the writes start at uneven offsets
  // (0, 1, 11, 48) and range from tiny to large. The position moves on by the old piece before the
  // next size is computed, and min trims the last one.
  for (size_t at = 0, piece = 1; at < content.size(); at += piece, piece = piece * 3 + 7)
    ASSERT_EQ(std::fwrite(content.data() + at, 1, std::min(piece, content.size() - at), out),
              std::min(piece, content.size() - at));
  ASSERT_EQ(os2::commitReplacement(out), 0);
  // Written out of order: what it holds is read back.
  out = os2::openReplacement("C:\\SEEKED.DAT", "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("xbc", out);
  // Going back turns "xbc" into "abc". A digest of the bytes as they were written would cover
  // "xbca", so only one of the file's final content can match.
  std::fseek(out, 0, SEEK_SET);
  std::fputs("a", out);
  ASSERT_EQ(os2::commitReplacement(out), 0);
  InstallationRecord record = closedRecord("C_ROOT");
  ASSERT_EQ(record.files.size(), 2u);
  EXPECT_EQ(record.files[0].sha256, expected);
  EXPECT_EQ(record.files[1].sha256, kAbc);
}

TEST_F(Recorder, AWhileRunningRecordHasItsJournalAndAGoneProcessReadsAsKilled) {
  readScript();
  ASSERT_EQ(DosCreateDir("C:\\VNDRL", nullptr), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", "C:\\VNDRL\\A.DAT", 0), NO_ERROR);
  InstallationRecord record;
  std::string error;
  // Loaded without closing: the process named in the record is this one and still alive, so the
  // outcome reads as running.
  ASSERT_TRUE(os2::dos::loadRecord("VNDRL", &record, &error)) << error;
  EXPECT_EQ(record.outcome, "running");
  ASSERT_EQ(record.files.size(), 1u);
  // The same record as a program that ended without closing it leaves it.
  std::string text = readHostFile(prefix() + "/installed/VNDRL.ini");
  const std::string self = "Process=" + std::to_string(getpid());
  // Only the process number is replaced, and the rest of the line stays. The new number is far
  // above what Linux gives out, so no living process can match it.
  text.replace(text.find(self), self.size(), "Process=999999999");
  writeHostFile(prefix() + "/installed/VNDRL.ini", text);
  ASSERT_TRUE(os2::dos::loadRecord("VNDRL", &record, &error)) << error;
  EXPECT_EQ(record.outcome, "killed");
  EXPECT_EQ(record.files.size(), 1u);
}

TEST_F(Recorder, AKilledThreadMakesItAbortedAndAnInstallationAgainContinuesTheRecord) {
  readScript();
  ASSERT_EQ(DosCreateDir("C:\\VNDRL", nullptr), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", "C:\\VNDRL\\A.DAT", 0), NO_ERROR);
  // Stands in for a thread being killed in the middle of an installation; it shows in the outcome
  // once the record is closed.
  os2::dos::noteThreadKilled();
  EXPECT_EQ(closedRecord("VNDRL").outcome, "aborted");

  readScript();
  // E.DAT is empty, so the same path changes its digest from kAbc to kEmpty and the entry must be
  // replaced. The directory is not created again, so its entry can only come from the first run.
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\E.DAT", "C:\\VNDRL\\A.DAT", DCPY_EXISTING), NO_ERROR);
  InstallationRecord record = closedRecord("VNDRL");
  EXPECT_EQ(os2::dos::recordNames().size(), 1u);
  EXPECT_EQ(record.outcome, "completed");
  ASSERT_EQ(record.files.size(), 1u);
  EXPECT_EQ(record.files[0].sha256, kEmpty);
  ASSERT_EQ(record.directories.size(), 1u);  // made by the first run, still the installation's
}

TEST_F(Recorder, AnOutputGivenUpIsNotRecordedAndAFailedCreationFailsIt) {
  readScript();
  ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", "C:\\A.DAT", 0), NO_ERROR);
  std::FILE* out = os2::openReplacement("C:\\B.DAT", "wb");  // made ahead and not needed, or cut short
  ASSERT_NE(out, nullptr);
  std::fputs("ab", out);
  // Closed without commitReplacement, so the output is given up and must not be listed.
  std::fclose(out);
  // The class does not exist. Unlike a copy whose source is missing, a failed object creation
  // turns the outcome to failed.
  EXPECT_EQ(WinCreateObject("WPNothing", "X", "", "<WP_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
  InstallationRecord record = closedRecord("C_ROOT");
  EXPECT_EQ(record.outcome, "failed");
  EXPECT_EQ(record.directory, "C:\\");
  EXPECT_EQ(record.files.size(), 1u);
}

class RecorderKill : public Recorder {
 protected:
  // Installs files into C:\DIR for ever, copies and streams in turn, in a child
  // process; kills it once its journal holds `entries` lines; then every file
  // in place must be named by the record with its content, the last one named
  // perhaps not in place yet.
  void killInstallingAfter(const std::string& dir, size_t entries) {
    const std::string journal = prefix() + "/installed/" + dir + ".journal";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::FILE* script = os2::fopen("C:\\MEDIUM\\SETUP.INI", "r");
      // The child leaves by _exit everywhere, so that it does not run the exit handlers or flush
      // the buffers it inherited from the test program.
      if (!script) _exit(1);
      std::fclose(script);
      const std::string target = "C:\\" + dir + "\\F";
      if (DosCreateDir(("C:\\" + dir).c_str(), nullptr) != NO_ERROR) _exit(1);
      for (int i = 0; i < 1000000; ++i) {
        const std::string name = target + std::to_string(i);
        // Even numbers are copied and odd ones written as streams, so a kill can fall into either
        // way of creating a file.
        if (i % 2 == 0) {
          if (DosCopy("C:\\MEDIUM\\A.DAT", name.c_str(), 0) != NO_ERROR) _exit(1);
        } else {
          std::FILE* out = os2::openReplacement(name.c_str(), "wb");
          if (!out || std::fprintf(out, "stream %d", i) < 0 || os2::commitReplacement(out) != 0) _exit(1);
        }
      }
      _exit(0);
    }
    // If the child hangs or is too slow it is killed after 30 seconds anyway, and the count of
    // files in place below reports it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string text = hostExists(journal) ? readHostFile(journal) : "";
      // Counting line feeds leaves out a line that is still being written.
      if (size_t(std::count(text.begin(), text.end(), '\n')) >= entries) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    kill(child, SIGKILL);
    int status = 0;
    // The child must be reaped before the record is loaded, as an ended process keeps its number
    // until then.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;

    InstallationRecord record;
    std::string error;
    ASSERT_TRUE(os2::dos::loadRecord(dir, &record, &error)) << error;
    EXPECT_EQ(record.outcome, "killed");
    std::vector<std::string> named;
    for (const auto& file : record.files) {
      const std::string name = file.path.substr(file.path.rfind('\\') + 1);
      named.push_back(name);
      if (os2::installed::fileState(file) != FileState::kIntact) {
        // The reference points into record.files, so comparing addresses tells whether this is the
        // last entry. Only that one may be absent, and it must be missing, not changed: a file is
        // named in the journal before it appears in place, and appears there complete.
        EXPECT_EQ(&file, &record.files.back()) << file.path << " is named but not as installed";
        EXPECT_EQ(os2::installed::fileState(file), FileState::kMissing) << file.path;
      }
    }
    const std::vector<std::string> inPlace = hostListing(hostC(dir));
    // The directory's line and one of a file perhaps not in place yet.
    EXPECT_GE(inPlace.size() + 2, entries) << "killed sooner than asked";
    // The other direction: a file on disk without an entry would be left behind by a removal.
    for (const std::string& name : inPlace)
      EXPECT_NE(std::find(named.begin(), named.end(), name), named.end())
          << name << " is in place, unrecorded";
  }
};

TEST_F(RecorderKill, AKillAtAnyPointLeavesEveryFileInPlaceRecorded) {
  // The journal's first line is the directory; then a file each.
  for (size_t entries : {1u, 2u, 3u, 4u, 5u, 7u, 10u, 15u, 33u, 60u, 100u, 200u}) {
    SCOPED_TRACE(entries);
    // Each count installs into a directory of its own, such as K5, so no run continues the record
    // of another.
    killInstallingAfter("K" + std::to_string(entries), entries);
  }
}

TEST_F(Recorder, VerificationTellsIntactChangedAndMissing) {
  readScript();
  ASSERT_EQ(DosCreateDir("C:\\VNDRL", nullptr), NO_ERROR);
  for (const char* name : {"A", "B", "C", "D"})
    ASSERT_EQ(DosCopy("C:\\MEDIUM\\A.DAT", (std::string("C:\\VNDRL\\") + name).c_str(), 0), NO_ERROR);
  InstallationRecord record = closedRecord("VNDRL");
  ASSERT_EQ(record.files.size(), 4u);
  writeHostFile(hostC("VNDRL/B"), "abd");  // the same size, another content
  unlink(hostC("VNDRL/C").c_str());
  // The file must go first, since mkdir fails on a name that is taken.
  unlink(hostC("VNDRL/D").c_str());
  mkdir(hostC("VNDRL/D").c_str(), 0755);  // a directory where the file was
  EXPECT_EQ(os2::installed::fileState(record.files[0]), FileState::kIntact);
  EXPECT_EQ(os2::installed::fileState(record.files[1]), FileState::kChanged);
  EXPECT_EQ(os2::installed::fileState(record.files[2]), FileState::kMissing);
  EXPECT_EQ(os2::installed::fileState(record.files[3]), FileState::kMissing);
}

}  // namespace
