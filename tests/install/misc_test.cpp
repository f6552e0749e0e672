// The debug log, byte for byte, and the file-system and byte routines of the
// support module. The log stream is opened once per process, so every test
// that writes one runs its records in a forked child (which starts with the
// log closed) and reads the file back here.
#include "install/misc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "os2/dos.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"
#include "support/unprivileged.h"

namespace {

using ::testing::ExitedWithCode;

class DebugLogTest : public TempPrefix {
 protected:
  std::string log() const { return readHostFile(hostC("setup.log")); }
  bool logExists() const { return hostExists(hostC("setup.log")); }
};

// Runs body in a child that ends with status 0, or is stopped by its alarm.
// The log is flushed record by record, so the child ends without the exit
// handlers, which would only close the stream that the log keeps open.
void inChild(const std::function<void()>& body) {
  EXPECT_EXIT(
      {
        alarm(30);
        body();
        _exit(0);
      },
      ExitedWithCode(0), "");
}

TEST_F(DebugLogTest, RecordsAreJoinedAsFormattedWithCrLfAndTheOldFileIsGone) {
  writeHostFile(hostC("setup.log"), "a longer log of an earlier run\r\n");
  inChild([] {
    Debug = FALSE;
    DebugMsg("written while off\n");
    Debug = TRUE;
    DebugMsg("Vandrel for OS/2 Installaion - Version %s\n\n", "1.0");
    DebugMsg("Need %u bytes.", 4096u);
    DebugMsg("\t%u bytes are free.\n", 17u);
    DebugMsg("WinCreateObject(Folder) error: 0x%8.8x\n", 0x1208u);
    Debug = FALSE;
    DebugMsg("written after off\n");
  });
  EXPECT_EQ(log(),
            "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\n"
            "Need 4096 bytes.\t17 bytes are free.\r\n"
            "WinCreateObject(Folder) error: 0x00001208\r\n");
}

TEST_F(DebugLogTest, NothingIsWrittenWhileDebugIsOff) {
  inChild([] {
    Debug = FALSE;
    DebugMsg("record\n");
    if (HexDump("abc", 3, "header") != 0) _exit(2);
    DirExists("C:\\");
  });
  EXPECT_FALSE(logExists());

  writeHostFile(hostC("setup.log"), "kept");
  inChild([] {
    Debug = FALSE;
    DebugMsg("record\n");
  });
  EXPECT_EQ(log(), "kept");
}

TEST_F(DebugLogTest, HexDumpLayout) {
  inChild([] {
    Debug = TRUE;
    const UCHAR bytes[17] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                             0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f, 0x50, 0x0a};
    HexDump(bytes, 17, "Dump of %d bytes", 17);
    const UCHAR characters[5] = {0x41, 0x0a, 0x85, 0x7f, 0xe9};
    HexDump(characters, 5, "chars");
  });
  // The dump opened the file itself, in binary mode: lines end in LF alone.
  std::string expected =
      "Dump of 17 bytes\n"
      "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50      ABCDEFGHIJKLMNOP\n"
      "0a " +
      std::string(50, ' ') +
      ".\n"
      "\n"
      "chars\n"
      "41 0a 85 7f e9 " +
      std::string(38, ' ') +
      "A..\x7f\xe9\n"
      "\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(DebugLogTest, HexDumpAfterARecordWritesTextLinesAndNothingForNoBytes) {
  inChild([] {
    Debug = TRUE;
    DebugMsg("first\n");
    if (HexDump(nullptr, 4, "no address") != 0 || HexDump("x", 0, "no bytes") != 0) _exit(2);
    HexDump("!", 1, "one");
  });
  EXPECT_EQ(log(), "first\r\none\r\n21 " + std::string(50, ' ') + "!\r\n\r\n");
}

TEST_F(DebugLogTest, EachExistenceTestAddsALine) {
  writeHostFile(hostC("FILE.TXT"), "x");
  inChild([] {
    Debug = TRUE;
    if (DirExists("C:\\FILE.TXT") != TRUE) _exit(2);
    if (DirExists("C:\\MISSING") != FALSE) _exit(3);
    if (DirExists("Q:\\") != FALSE) _exit(4);
  });
  EXPECT_EQ(log(),
            "DosQueryPathInfo('C:\\FILE.TXT') = 0\r\n"
            "DosQueryPathInfo('C:\\MISSING') = 2\r\n"
            "DosQueryPathInfo('Q:\\') = 15\r\n");
}

TEST_F(DebugLogTest, ALogThatCannotBeCreatedDropsRecordsAndIsTriedAgain) {
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [](const std::string& hostDir) -> std::string {
    if (!remountReadOnly(hostDir)) return "cannot make the drive read-only";
    if (DosSetDefaultDisk(20) != NO_ERROR) return "cannot make T: current";
    Debug = TRUE;
    DebugMsg("dropped\n");
    if (HexDump("abc", 3, "header") != 1) return "HexDump did not report the failed open";
    if (DosSetDefaultDisk(3) != NO_ERROR) return "cannot make C: current";
    DebugMsg("kept\n");
    return "";
  }));
  EXPECT_EQ(log(), "kept\r\n");
}

class SupportTest : public TempPrefix {};

TEST_F(SupportTest, GetFileSizeCountsTheBytesOnDisk) {
  writeHostFile(hostC("EMPTY"), "");
  writeHostFile(hostC("TEXT.TXT"), "a\r\nb\r\n\x1a\x1a");
  EXPECT_EQ(GetFileSize("C:\\MISSING"), 0);
  EXPECT_EQ(GetFileSize("C:\\EMPTY"), 0);
  EXPECT_EQ(GetFileSize("C:\\TEXT.TXT"), 8);  // no text translation: CR and 0x1A count
  EXPECT_EQ(GetFileSize("c:/text.txt"), 8);
}

TEST_F(SupportTest, GetFileSizeOfWhatCannotBeOpenedIsZero) {
  alarm(30);  // a FIFO that is opened would wait for ever
  mkdir(hostC("DIR").c_str(), 0755);
  writeHostFile(hostC("DIR/INSIDE"), "some bytes");
  ASSERT_EQ(mkfifo(hostC("FIFO").c_str(), 0644), 0);
  EXPECT_EQ(GetFileSize("C:\\DIR"), 0);
  EXPECT_EQ(GetFileSize("C:\\FIFO"), 0);
  alarm(0);
  writeHostFile(hostC("LOCKED"), "some bytes");
  ASSERT_EQ(chmod(hostC("LOCKED").c_str(), 0), 0);
  ASSERT_TRUE(handOverToUnprivileged(prefix()));
  OS2_EXPECT_ISOLATED(runUnprivileged(
      [] { return GetFileSize("C:\\LOCKED") == 0 ? "" : "a file without read permission has a size"; }));
}

TEST_F(SupportTest, GetCurrentDirGivesTheDriveAndItsDirectory) {
  char buffer[3 + CCHMAXPATH];
  GetCurrentDir(0, buffer);
  EXPECT_STREQ(buffer, "C:\\");
  setCurrentDir("\\OS2\\APPS");
  GetCurrentDir(0, buffer);
  EXPECT_STREQ(buffer, "C:\\OS2\\APPS");
  GetCurrentDir(3, buffer);
  EXPECT_STREQ(buffer, "C:\\OS2\\APPS");
  GetCurrentDir(17, buffer);  // Q: names no drive
  EXPECT_STREQ(buffer, "Q:\\");
}

TEST(SwapAny, ReversesUpToFourBytes) {
  struct Case {
    USHORT length;
    std::string expected;
  };
  const Case cases[] = {{0, "\xEE\xEE\xEE\xEE\xEE"}, {1, "\x01\xEE\xEE\xEE\xEE"},
                        {2, "\x02\x01\xEE\xEE\xEE"}, {3, "\x03\x02\x01\xEE\xEE"},
                        {4, "\x04\x03\x02\x01\xEE"}, {5, "\xEE\xEE\xEE\xEE\xEE"}};
  for (const Case& c : cases) {
    const UCHAR source[5] = {1, 2, 3, 4, 5};
    char destination[5];
    std::memset(destination, 0xEE, sizeof destination);
    SwapAny(source, destination, c.length);
    EXPECT_EQ(std::string(destination, 5), c.expected) << "length " << c.length;
  }
  UCHAR value[4] = {1, 2, 3, 4};
  SwapAny(value, value, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value), 4), "\x04\x03\x02\x01");
}

}  // namespace
