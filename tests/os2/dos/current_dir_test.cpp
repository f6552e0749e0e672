// The current directory of each drive, and the system information calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "os2/dos.h"
#include "os2/dos/platform.h"
#include "support/temp_prefix.h"

namespace {

class CurrentDirTest : public TempPrefix {
 protected:
  // Returns the directory as the API gives it, without drive letter or leading backslash, so a
  // drive's root is an empty string. Drive 0 stands for the current drive, 1 for A:, 3 for C:.
  std::string currentDir(ULONG drive) {
    BYTE buffer[CCHMAXPATH];
    ULONG size = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(drive, buffer, &size), NO_ERROR);
    return reinterpret_cast<char*>(buffer);
  }
};

TEST_F(CurrentDirTest, KeepsOneDirectoryPerDrive) {
  mkdir((prefix() + "/medium").c_str(), 0755);
  mkdir((prefix() + "/medium/Disk1").c_str(), 0755);
  writeDriveMap("D: " + prefix() + "/medium\n");
  mkdir(hostC("OS2").c_str(), 0755);
  mkdir(hostC("OS2/Apps").c_str(), 0755);

  EXPECT_EQ(DosSetCurrentDir("\\os2\\APPS"), NO_ERROR);
  // The path comes back in the case of the host directories, not as it was typed.
  EXPECT_EQ(currentDir(0), "OS2\\Apps");
  EXPECT_EQ(DosSetCurrentDir("D:disk1"), NO_ERROR);  // another drive's directory; C: stays current
  ULONG drive = 0, mask = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&drive, &mask), NO_ERROR);
  EXPECT_EQ(drive, 3u);
  EXPECT_EQ(currentDir(4), "Disk1");
  // With no drive letter, ".." applies to C:, taking OS2\Apps to OS2. The directory just set on D:
  // plays no part.
  EXPECT_EQ(DosSetCurrentDir(".."), NO_ERROR);
  EXPECT_EQ(currentDir(3), "OS2");

  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  FILESTATUS3 status;
  // D: is now the default, so the path starts in D:\Disk1, goes up to the root and down again.
  // Resolved from C:\OS2 it would not be found.
  EXPECT_EQ(DosQueryPathInfo("..\\Disk1", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(currentDir(0), "");
  EXPECT_EQ(currentDir(3), "OS2");
}

TEST_F(CurrentDirTest, Codes) {
  writeHostFile(hostC("FILE"), "x");
  EXPECT_EQ(DosSetCurrentDir("C:\\MISSING"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosSetCurrentDir("C:\\FILE"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosSetCurrentDir("Q:\\"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
  // 17 is Q:, a letter with no directory behind it, while 0 and 27 lie outside A: to Z:.
  EXPECT_EQ(DosSetDefaultDisk(17), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(27), ERROR_INVALID_DRIVE);

  mkdir(hostC("Long").c_str(), 0755);
  ASSERT_EQ(DosSetCurrentDir("C:\\LONG"), NO_ERROR);
  BYTE buffer[5];
  std::memset(buffer, 0xEF, sizeof buffer);
  // "Long" needs 4 characters and the closing zero, so 4 bytes are one too few. The failed call
  // leaves the buffer alone and stores the needed 5 in size, which the next call then passes on
  // and succeeds.
  ULONG size = 4;
  EXPECT_EQ(DosQueryCurrentDir(3, buffer, &size), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer[0], 0xEF);
  EXPECT_EQ(DosQueryCurrentDir(3, buffer, &size), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "Long");
  EXPECT_EQ(DosQueryCurrentDir(17, buffer, &size), ERROR_INVALID_DRIVE);
}

TEST_F(CurrentDirTest, StartsWhereTheHostWorkingDirectoryIs) {
  mkdir(hostC("Start").c_str(), 0755);
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(hostC("Start").c_str()), 0);
  // The starting drive and directory are taken from the host working directory again after a
  // reset, so the reset has to follow chdir.
  os2::dos::resetPlatform();
  ULONG drive = 0, mask = 0;
  EXPECT_EQ(DosQueryCurrentDisk(&drive, &mask), NO_ERROR);
  EXPECT_EQ(drive, 3u);
  EXPECT_EQ(currentDir(3), "Start");
  ASSERT_EQ(chdir("/"), 0);
  os2::dos::resetPlatform();
  EXPECT_EQ(DosQueryCurrentDisk(&drive, &mask), NO_ERROR);
  // "/" is outside the C: directory, so it falls to Z:, drive 26.
  EXPECT_EQ(drive, 26u);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(saved), 0);
}

TEST(SysInfoTest, AnswersBootDriveAndPathLength) {
  ULONG value = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &value, sizeof value), NO_ERROR);
  EXPECT_EQ(value, 3u);
  ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &value, sizeof value), NO_ERROR);
  EXPECT_EQ(value, 260u);
  // A range fills one value per index from the first to the last: the path length is index 1 and
  // lands in range[0], the boot drive is index 5 and lands in range[4]. Five values take 20 bytes,
  // so 16 bytes are refused below.
  ULONG range[5];
  ASSERT_EQ(DosQuerySysInfo(1, 5, range, sizeof range), NO_ERROR);
  EXPECT_EQ(range[0], 260u);
  EXPECT_EQ(range[4], 3u);
  EXPECT_EQ(DosQuerySysInfo(1, 5, range, 16), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQuerySysInfo(5, 1, range, sizeof range), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(0, 1, range, sizeof range), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX + 1, range, sizeof range), ERROR_INVALID_PARAMETER);
}

}  // namespace
