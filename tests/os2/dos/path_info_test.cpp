// A path's size, attributes and times, and the codes for paths that do not answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <ctime>

#include "os2/dos.h"
#include "support/temp_prefix.h"

namespace {

class PathInfoTest : public TempPrefix {};

TEST_F(PathInfoTest, ReportsSizeAttributesAndLocalTimes) {
  // The host name is in mixed case and the queries below spell it otherwise, so each of them must
  // also find the name without regard to case.
  writeHostFile(hostC("Data.Bin"), std::string(1000, 'x'));
  mkdir(hostC("Dir").c_str(), 0755);
  struct tm when {};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 5;  // June
  when.tm_mday = 7;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 31;
  // With -1 mktime works out by itself whether daylight saving time applies, so the stamp stands
  // for 13:45:31 local time in the zone of the host.
  when.tm_isdst = -1;
  time_t stamp = mktime(&when);
  utimbuf times{stamp, stamp};
  ASSERT_EQ(utime(hostC("Data.Bin").c_str(), &times), 0);

  FILESTATUS3 status;
  // The fill shows up any field the call leaves unwritten: cbFile would then read 0xEFEFEFEF
  // instead of 1000.
  std::memset(&status, 0xEF, sizeof status);
  ASSERT_EQ(DosQueryPathInfo("c:\\DATA.BIN", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, 1000u);
  // Allocation goes by the blocks of the host's file system, so only its lower bound can be
  // tested.
  EXPECT_GE(status.cbFileAlloc, 1000u);
  EXPECT_EQ(status.attrFile & FILE_DIRECTORY, 0u);
  // Years count from 1980, so 2024 is stored as 44; months count from 1 here but from 0 in struct
  // tm, hence 6 against the 5 above.
  EXPECT_EQ(status.fdateLastWrite.year, 2024 - 1980);
  EXPECT_EQ(status.fdateLastWrite.month, 6);
  EXPECT_EQ(status.fdateLastWrite.day, 7);
  EXPECT_EQ(status.ftimeLastWrite.hours, 13);
  EXPECT_EQ(status.ftimeLastWrite.minutes, 45);
  // Seconds are kept in units of two and the odd one is lost: 31 / 2 gives 15.
  EXPECT_EQ(status.ftimeLastWrite.twosecs, 15);

  ASSERT_EQ(DosQueryPathInfo("C:\\dir", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_NE(status.attrFile & FILE_DIRECTORY, 0u);
  ASSERT_EQ(DosQueryPathInfo("C:\\", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_NE(status.attrFile & FILE_DIRECTORY, 0u);
}

TEST_F(PathInfoTest, AnswersWithTheSystemsCodes) {
  writeHostFile(hostC("FILE"), "x");
  FILESTATUS3 status;
  char fullName[CCHMAXPATH];
  // The name C:\FILE takes seven characters and a zero, so a size of 8 just holds it and 7 is one
  // byte short. FILESTATUS3 likewise must fit whole: one byte less is already an overflow.
  struct {
    const char* path;
    ULONG level;
    ULONG size;
    APIRET rc;
  } cases[] = {
      {"C:\\MISSING", FIL_STANDARD, sizeof status, ERROR_FILE_NOT_FOUND},
      {"C:\\MISSING\\X", FIL_STANDARD, sizeof status, ERROR_PATH_NOT_FOUND},
      {"C:\\FILE\\X", FIL_STANDARD, sizeof status, ERROR_PATH_NOT_FOUND},
      {"Q:\\X", FIL_STANDARD, sizeof status, ERROR_INVALID_DRIVE},
      {"C:\\X?", FIL_STANDARD, sizeof status, ERROR_INVALID_NAME},
      {"C:\\FILE", 7, sizeof status, ERROR_INVALID_LEVEL},
      {"C:\\FILE", FIL_STANDARD, sizeof status - 1, ERROR_BUFFER_OVERFLOW},
      {"C:\\FILE", FIL_QUERYFULLNAME, 8, NO_ERROR},
      {"C:\\FILE", FIL_QUERYFULLNAME, 7, ERROR_BUFFER_OVERFLOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The level decides what is written, a string or a FILESTATUS3, so the buffer has to be chosen
    // to match it.
    void* buffer = c.level == FIL_QUERYFULLNAME ? static_cast<void*>(fullName) : &status;
    EXPECT_EQ(DosQueryPathInfo(c.path, c.level, buffer, c.size), c.rc);
  }
  std::string tooLong = "C:\\" + std::string(300, 'a');
  EXPECT_EQ(DosQueryPathInfo(tooLong.c_str(), FIL_STANDARD, &status, sizeof status),
            ERROR_FILENAME_EXCED_RANGE);
  // A bare name is completed from the current directory, here the root of C, and comes back in the
  // spelling found on disk.
  ASSERT_EQ(DosQueryPathInfo("file", FIL_QUERYFULLNAME, fullName, sizeof fullName), NO_ERROR);
  EXPECT_STREQ(fullName, "C:\\FILE");
}

TEST_F(PathInfoTest, SizesBeyondFourGigabytesSaturate) {
  int fd = creat(hostC("Huge").c_str(), 0644);
  ASSERT_GE(fd, 0);
  // The LL suffix is needed, as 5 << 30 does not fit an int. The size is 5368709120 bytes, above
  // the 4294967295 a 32-bit field can hold.
  ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);  // sparse
  close(fd);
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("C:\\HUGE", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  // Cutting off the high bits would give 0x40000000, a believable 1 GiB, so the largest value is
  // expected instead.
  EXPECT_EQ(status.cbFile, 0xFFFFFFFFu);
}

}  // namespace
