/*
 * Checks DosCopy by its return code and by what the host's directories hold afterwards. Each test
 * starts from one source file with a fixed old time and an empty target directory, both made in
 * SetUp. Copies go through OS/2 paths, while results are read through host paths, so name case,
 * links and leftover files can be seen directly. Failed copies are checked for side effects as
 * well: an existing target keeps its content, and the listing shows no extra file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <vector>

#include "os2/dos.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"

namespace {

class CopyTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    mkdir(hostC("Src").c_str(), 0755);
    mkdir(hostC("Dst").c_str(), 0755);
    writeHostFile(hostC("Src/Vandrel.Exe"), content);
    // A time long past, so a copy stamped with the current time would fail the check.
    utimbuf times{1000000000, 1000000000};
    utime(hostC("Src/Vandrel.Exe").c_str(), &times);
  }
  // The tail holds CR, LF and 0x1A, which a text-mode copy would change or stop at.
  const std::string content = std::string(100000, 'v') + "\r\n\x1A end";
};

TEST_F(CopyTest, CopiesBytesAndTimesUnderTheGivenCase) {
  ASSERT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "c:\\dst\\New.Exe", DCPY_EXISTING), NO_ERROR);
  EXPECT_EQ(readHostFile(hostC("Dst/New.Exe")), content);
  struct stat info;
  ASSERT_EQ(stat(hostC("Dst/New.Exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1000000000);
  EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"New.Exe"});
}

TEST_F(CopyTest, ReplacesOnlyWhenAsked) {
  writeHostFile(hostC("Dst/Old.Txt"), "old");
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\OLD.TXT", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readHostFile(hostC("Dst/Old.Txt")), "old");
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\OLD.TXT", DCPY_EXISTING), NO_ERROR);
  EXPECT_EQ(readHostFile(hostC("Dst/Old.Txt")), content);
  EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"Old.Txt"});  // replaced in its own case

  writeHostFile(hostC("Dst/Log"), "head|");
  // Appending to an existing file works without DCPY_EXISTING, and the source's bytes follow the
  // old ones.
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\LOG", DCPY_APPEND), NO_ERROR);
  EXPECT_EQ(readHostFile(hostC("Dst/Log")), "head|" + content);
}

// A directory where the file goes fails the copy and stays as it is; a link
// there is replaced by the file, on any drive, and what it points to is left alone.
TEST_F(CopyTest, NeverWritesIntoADirectoryOrThroughALink) {
  for (ULONG option : {0ul, static_cast<unsigned long>(DCPY_EXISTING)}) {
    EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST", option), ERROR_ACCESS_DENIED);
    EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{});
  }
  writeHostFile(hostC("Outside.Txt"), "outside");
  writeDriveMap("");
  // The same link reached by its full host path on Z:, with the slashes turned into backslashes.
  std::string onZ = "Z:" + hostC("Dst/Link");
  for (auto& c : onZ) c = c == '/' ? '\\' : c;
  for (const std::string& target : {std::string("C:\\DST\\LINK"), onZ}) {
    ASSERT_EQ(symlink("../Outside.Txt", hostC("Dst/Link").c_str()), 0);
    EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", target.c_str(), DCPY_EXISTING), NO_ERROR) << target;
    EXPECT_EQ(readHostFile(hostC("Outside.Txt")), "outside") << target;
    struct stat info;
    // lstat looks at the name itself; stat would follow a surviving link and report a regular file
    // anyway.
    ASSERT_EQ(lstat(hostC("Dst/Link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << target;
    EXPECT_EQ(readHostFile(hostC("Dst/Link")), content);
    EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"Link"});
    // The next pass creates the link again, and symlink fails if the name is taken.
    unlink(hostC("Dst/Link").c_str());
  }
}

TEST_F(CopyTest, AReadOnlyTargetIsNeitherReplacedNorAppendedTo) {
  writeHostFile(hostC("Dst/Locked.Txt"), "locked");
  chmod(hostC("Dst/Locked.Txt").c_str(), 0444);  // FILE_READONLY
  for (ULONG option : {ULONG(DCPY_EXISTING), ULONG(DCPY_APPEND), ULONG(0)}) {
    EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\LOCKED.TXT", option), ERROR_ACCESS_DENIED) << option;
    EXPECT_EQ(readHostFile(hostC("Dst/Locked.Txt")), "locked");
  }
  EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"Locked.Txt"});
  chmod(hostC("Dst/Locked.Txt").c_str(), 0644);
  // With write permission back, the same copy succeeds, so the refusals above came from the file's
  // mode.
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\LOCKED.TXT", DCPY_EXISTING), NO_ERROR);
}

// Neither end is ever opened when it is a FIFO or a device; nothing waits.
TEST_F(CopyTest, FifosAndDevicesAreNotCopied) {
  // Opening a FIFO can wait forever for its other end; the alarm then ends the test program
  // instead of letting it hang.
  alarm(30);
  ASSERT_EQ(mkfifo(hostC("Src/Pipe").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(hostC("Dst/Pipe").c_str(), 0644), 0);
  EXPECT_EQ(DosCopy("C:\\SRC\\PIPE", "C:\\DST\\NEW", DCPY_EXISTING), ERROR_OPEN_FAILED);
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\PIPE", DCPY_APPEND), ERROR_OPEN_FAILED);
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", "C:\\DST\\PIPE", DCPY_EXISTING), ERROR_OPEN_FAILED);
  // Making a device node needs privileges, so this case is skipped where mknod fails.
  if (mknod(hostC("Src/Null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(DosCopy("C:\\SRC\\NULL", "C:\\DST\\NEW", DCPY_EXISTING), ERROR_OPEN_FAILED);
  }
  EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"Pipe"});
  alarm(0);
}

TEST_F(CopyTest, Codes) {
  struct {
    const char* source;
    const char* target;
    ULONG option;
    APIRET rc;
  } cases[] = {
      {"C:\\SRC\\MISSING", "C:\\DST\\X", 1, ERROR_FILE_NOT_FOUND},
      {"C:\\NODIR\\X", "C:\\DST\\X", 1, ERROR_PATH_NOT_FOUND},
      {"C:\\SRC\\VANDREL.EXE", "C:\\NODIR\\X", 1, ERROR_PATH_NOT_FOUND},
      {"C:\\SRC\\VANDREL.EXE", "Q:\\X", 1, ERROR_INVALID_DRIVE},
      {"Q:\\X", "C:\\DST\\X", 1, ERROR_INVALID_DRIVE},
      {"C:\\SRC\\VANDREL.EXE", "C:\\SRC\\vandrel.exe", 1, ERROR_SHARING_VIOLATION},
      {"C:\\SRC", "C:\\DST\\X", 1, ERROR_ACCESS_DENIED},
      {"C:\\SRC\\VANDREL.EXE", "C:\\DST\\A>B", 1, ERROR_INVALID_NAME},
      {"C:\\SRC\\VANDREL.EXE", "C:\\DST\\X", 0x100, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    EXPECT_EQ(DosCopy(c.source, c.target, c.option), c.rc);
  }
  // One name of 256 characters, one over the usual limit of 255.
  std::string longTarget = "C:\\DST\\" + std::string(256, 'x');
  EXPECT_EQ(DosCopy("C:\\SRC\\VANDREL.EXE", longTarget.c_str(), 1), ERROR_FILENAME_EXCED_RANGE);
  // Matters most for the case that names the source as its own target in other letters: it must be
  // refused before the file is truncated.
  EXPECT_EQ(readHostFile(hostC("Src/Vandrel.Exe")), content);
  EXPECT_TRUE(hostListing(hostC("Dst")).empty());
}

TEST_F(CopyTest, FullDiskReportsDiskFullAndLeavesNothing) {
  // 1 MiB, four times the small drive's size, so the copy runs out of space partway.
  writeHostFile(hostC("Src/Big"), std::string(1 << 20, 'b'));
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [](const std::string& dir) -> std::string {
    writeHostFile(dir + "/Kept", "kept");
    APIRET rc = DosCopy("C:\\SRC\\BIG", "T:\\BIG", DCPY_EXISTING);
    if (rc != ERROR_DISK_FULL) return "new file: " + std::to_string(rc);
    rc = DosCopy("C:\\SRC\\BIG", "T:\\KEPT", DCPY_EXISTING);
    if (rc != ERROR_DISK_FULL) return "replaced file: " + std::to_string(rc);
    // An append writes into the existing file, so the bytes that still fitted must be taken off
    // again: the file has to read "kept" afterwards.
    rc = DosCopy("C:\\SRC\\BIG", "T:\\KEPT", DCPY_APPEND);
    if (rc != ERROR_DISK_FULL) return "appended file: " + std::to_string(rc);
    // Checked after all three failures, so a partial BIG or a temporary file from any of them
    // would show.
    if (hostListing(dir) != std::vector<std::string>{"Kept"}) return "something was left behind";
    if (readHostFile(dir + "/Kept") != "kept") return "the existing target changed";
    return "";
  }));
}

}  // namespace
