// The C runtime's file streams: text and binary modes, failures and errno, remove and rename,
// status, and copies made ahead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os2/crt.h"
#include "os2/dos.h"
#include "support/temp_prefix.h"
#include "support/unprivileged.h"

namespace {

// Streams come from os2::fopen and are then used with the ordinary stdio calls, while the host
// file is read and written raw, so any translation by text mode shows as a difference between the
// two. OS/2 paths find files whatever their case, but hostC is used with exact host names, which
// shows the spelling a file keeps. Failures are checked through errno and, where the OS/2 code
// matters, through apiretFromErrno. FIFOs, devices and permissions are set up directly on the
// host.
class CrtFilesTest : public TempPrefix {
 protected:
  std::string readAll(const char* path, const char* mode) {
    FILE* in = os2::fopen(path, mode);
    EXPECT_NE(in, nullptr) << path;
    if (!in) return "";
    std::string content;
    // An int keeps EOF apart from the byte 0xFF, which the binary test reads; in a char the two
    // could be confused.
    int c;
    while ((c = getc(in)) != EOF) content += char(c);
    fclose(in);
    return content;
  }
};

TEST_F(CrtFilesTest, TextModeWritesCrLf) {
  FILE* out = os2::fopen("C:\\SETUP.LOG", "w");
  ASSERT_NE(out, nullptr);
  fprintf(out, "line %u\n\nend\n", 1u);
  fputs("no newline", out);
  // Buffered text may reach the file only at the close, so its result is checked before the host
  // file is read.
  ASSERT_EQ(fclose(out), 0);
  EXPECT_EQ(readHostFile(hostC("SETUP.LOG")), "line 1\r\n\r\nend\r\nno newline");
}

TEST_F(CrtFilesTest, TextModeReadDropsCrAndStopsAtEndOfText) {
  // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
  // and the "a" of "after" is one.
  std::string raw =
      "[SETTINGS]\r\nKey=Value\r\n\r\r\rLast\r\n\x1A"
      "after the end\n";
  writeHostFile(hostC("setup.ini"), raw);
  // Every CR goes, even the lone ones before "Last", and the 0x1A ends the text, so nothing behind
  // it is seen.
  EXPECT_EQ(readAll("C:\\SETUP.INI", "r"), "[SETTINGS]\nKey=Value\nLast\n");
  EXPECT_EQ(readAll("C:\\SETUP.INI", "rb"), raw);

  FILE* in = os2::fopen("C:\\setup.ini", "r");
  ASSERT_NE(in, nullptr);
  char line[256];
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "[SETTINGS]\n");
  fclose(in);
}

TEST_F(CrtFilesTest, BinaryModePassesEveryByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // These are the sequences text mode would change or stop at.
  all += "\r\n\n\x1A\r";
  FILE* out = os2::fopen("C:\\ALL.BIN", "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(fwrite(all.data(), 1, all.size(), out), all.size());
  ASSERT_EQ(fclose(out), 0);
  EXPECT_EQ(readHostFile(hostC("ALL.BIN")), all);
  // A forward slash and lower case must lead to the same file.
  EXPECT_EQ(readAll("c:/all.bin", "rb"), all);

  FILE* in = os2::fopen("C:\\ALL.BIN", "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(fseek(in, 0, SEEK_END), 0);
  EXPECT_EQ(ftell(in), long(all.size()));
  fclose(in);
}

TEST_F(CrtFilesTest, WriteTruncatesAnExistingFileWhateverItsCase) {
  writeHostFile(hostC("Readme.Txt"), "old content that is long");
  FILE* out = os2::fopen("C:\\README.TXT", "w");
  ASSERT_NE(out, nullptr);
  fputs("new", out);
  fclose(out);
  EXPECT_EQ(readHostFile(hostC("Readme.Txt")), "new");
  // A second file under the upper-case name would mean that the open had missed the existing one
  // and created another.
  EXPECT_FALSE(hostExists(hostC("README.TXT")));

  out = os2::fopen("C:\\NewName.Txt", "a");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(hostExists(hostC("NewName.Txt")));
}

TEST_F(CrtFilesTest, FailuresSetErrno) {
  mkdir(hostC("Dir").c_str(), 0755);
  struct {
    const char* path;
    const char* mode;
    int error;
  } cases[] = {
      {"C:\\MISSING", "r", ENOENT}, {"C:\\NO\\NEW", "w", ENOENT}, {"Q:\\X", "w", ENODEV},
      {"C:\\A<B", "w", EINVAL},     {"C:\\DIR", "w", EACCES},     {"C:\\X", "q", EINVAL},
      {"C:\\X", "rz", EINVAL},      {"C:\\X", "", EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that a code left by the previous case cannot pass for this one.
    errno = 0;
    EXPECT_EQ(os2::fopen(c.path, c.mode), nullptr);
    EXPECT_EQ(errno, c.error);
  }
}

// OS/2 knows only files and directories: nothing else opens, and no open waits.
TEST_F(CrtFilesTest, OnlyRegularFilesOpen) {
  alarm(30);  // an open that waits on the FIFO ends the test instead of hanging it
  mkdir(hostC("Dir").c_str(), 0755);
  ASSERT_EQ(mkfifo(hostC("Fifo").c_str(), 0644), 0);
  // Making a device node usually needs privileges, so this may fail, and the rows for it are then
  // skipped.
  bool device = mknod(hostC("Null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // like /dev/null
  struct Case {
    const char* path;
    const char* mode;
    int error;
    unsigned long code;
  } cases[] = {
      {"C:\\DIR", "r", EACCES, ERROR_ACCESS_DENIED}, {"C:\\DIR", "rb", EACCES, ERROR_ACCESS_DENIED},
      {"C:\\DIR", "a", EACCES, ERROR_ACCESS_DENIED}, {"C:\\FIFO", "r", ENXIO, ERROR_OPEN_FAILED},
      {"C:\\FIFO", "w", ENXIO, ERROR_OPEN_FAILED},   {"C:\\FIFO", "a+", ENXIO, ERROR_OPEN_FAILED},
      {"C:\\NULL", "r", ENXIO, ERROR_OPEN_FAILED},   {"C:\\NULL", "w", ENXIO, ERROR_OPEN_FAILED},
  };
  for (const Case& c : cases) {
    if (!device && std::string(c.path) == "C:\\NULL") continue;
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    errno = 0;
    EXPECT_EQ(os2::fopen(c.path, c.mode), nullptr);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(os2::apiretFromErrno(errno), c.code);
  }
  EXPECT_TRUE(hostExists(hostC("Fifo")));
  // A pending alarm would otherwise kill whatever test is running in this process when it falls
  // due.
  alarm(0);
}

// A file without the permission asked for fails to open with the code OS/2
// gives a file that is in use or read-only.
TEST_F(CrtFilesTest, FilesWithoutPermissionDoNotOpen) {
  writeHostFile(hostC("Locked"), "secret");
  ASSERT_EQ(chmod(hostC("Locked").c_str(), 0), 0);
  ASSERT_TRUE(handOverToUnprivileged(prefix()));
  // The superuser is not held back by permission bits, so the opens are tried without privileges.
  // The returned text names the first check that failed, and an empty one means success.
  OS2_EXPECT_ISOLATED(runUnprivileged([]() -> std::string {
    for (const char* mode : {"r", "rb", "r+", "w", "a"}) {
      errno = 0;
      if (os2::fopen("C:\\LOCKED", mode) != nullptr) return std::string("opened for ") + mode;
      if (os2::apiretFromErrno(errno) != ERROR_ACCESS_DENIED)
        return std::string("for ") + mode + ": error " + std::to_string(os2::apiretFromErrno(errno));
    }
    if (os2::fileLength("C:\\LOCKED") != -1 || errno != EACCES) return "its length was given";
    return "";
  }));
  // Permission is given back so that the file can be read for the last check.
  ASSERT_EQ(chmod(hostC("Locked").c_str(), 0600), 0);
  EXPECT_EQ(readHostFile(hostC("Locked")), "secret");  // not truncated by the "w" open
}

TEST_F(CrtFilesTest, RemoveAndRename) {
  writeHostFile(hostC("Old.Txt"), "x");
  EXPECT_EQ(os2::rename("C:\\OLD.TXT", "C:\\Moved.TXT"), 0);
  EXPECT_EQ(readHostFile(hostC("Moved.TXT")), "x");
  // Matched without regard to case, the new name finds the source itself, which must not count as
  // a name already taken.
  EXPECT_EQ(os2::rename("C:\\moved.txt", "C:\\MOVED.txt"), 0);  // only the case changes
  EXPECT_TRUE(hostExists(hostC("MOVED.txt")));
  EXPECT_FALSE(hostExists(hostC("Moved.TXT")));
  EXPECT_EQ(os2::remove("c:\\moved.TXT"), 0);
  EXPECT_FALSE(hostExists(hostC("MOVED.txt")));
  errno = 0;
  EXPECT_EQ(os2::remove("C:\\MOVED.TXT"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(os2::rename("C:\\NONE", "C:\\OTHER"), -1);
}

// A copy made ahead of its turn: the source's content, permissions and times
// in a new file that takes the target's name only at commitReplacement, and
// leaves nothing when closed instead.
TEST_F(CrtFilesTest, ReplacementCopyTakesItsTargetOnlyWhenCommitted) {
  mkdir(hostC("Src").c_str(), 0755);
  mkdir(hostC("Dst").c_str(), 0755);
  writeHostFile(hostC("Src/Prog.Exe"), "program bytes");
  chmod(hostC("Src/Prog.Exe").c_str(), 0751);
  const struct timespec times[2] = {{1000000000, 5}, {1100000000, 7}};
  utimensat(AT_FDCWD, hostC("Src/Prog.Exe").c_str(), times, 0);

  struct stat source = {};
  FILE* copy = os2::openReplacementCopy("C:\\SRC\\PROG.EXE", "C:\\DST\\PROG.EXE", &source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(source.st_size, 13);
  EXPECT_TRUE(hostListing(hostC("Dst")).empty());
  ASSERT_EQ(os2::commitReplacement(copy), 0);
  EXPECT_EQ(readHostFile(hostC("Dst/PROG.EXE")), "program bytes");
  struct stat made;
  ASSERT_EQ(::stat(hostC("Dst/PROG.EXE").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0751u);
  EXPECT_EQ(made.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(made.st_mtim.tv_nsec, 7);

  copy = os2::openReplacementCopy("C:\\SRC\\PROG.EXE", "C:\\DST\\OTHER", &source);
  ASSERT_NE(copy, nullptr);
  fclose(copy);
  EXPECT_EQ(hostListing(hostC("Dst")), std::vector<std::string>{"PROG.EXE"});

  struct Refused {
    const char* source;
    const char* target;
    int error;
  };
  mkfifo(hostC("Dst/Pipe").c_str(), 0644);
  for (const Refused& refused :
       {Refused{"C:\\SRC\\NONE", "C:\\DST\\A", ENOENT}, Refused{"C:\\SRC\\PROG.EXE", "C:\\NODIR\\A", ENOENT},
        Refused{"C:\\SRC", "C:\\DST\\A", EACCES}, Refused{"C:\\SRC\\PROG.EXE", "C:\\DST", EACCES},
        Refused{"C:\\SRC\\PROG.EXE", "C:\\DST\\PIPE", EEXIST}}) {
    errno = 0;
    EXPECT_EQ(os2::openReplacementCopy(refused.source, refused.target, &source), nullptr) << refused.source;
    EXPECT_EQ(errno, refused.error) << refused.source << " to " << refused.target;
  }
}

// The status of what a path names, as the mapping finds it.
TEST_F(CrtFilesTest, StatFollowsTheMapping) {
  writeHostFile(hostC("Data.Txt"), "four");
  struct stat status;
  ASSERT_EQ(os2::stat("C:\\DATA.TXT", &status), 0);
  EXPECT_EQ(status.st_size, 4);
  for (const char* missing : {"C:\\NONE", "C:\\NODIR\\X"}) {
    errno = 0;
    EXPECT_EQ(os2::stat(missing, &status), -1) << missing;
    EXPECT_EQ(errno, ENOENT) << missing;
  }
}

// A stream read for a copy made ahead gives the status of the file it reads,
// whatever takes the name after the open; the length's look gives the same
// status; what cannot be read fails as fopen fails.
TEST_F(CrtFilesTest, ReadingGivesTheStatusOfTheFileRead) {
  writeHostFile(hostC("Data.Txt"), "four");
  struct stat looked, read;
  ASSERT_EQ(os2::fileLength("C:\\DATA.TXT", &looked), 4);
  FILE* in = os2::openForReading("C:\\data.txt", &read);
  ASSERT_NE(in, nullptr);
  writeHostFile(hostC("Other"), "longer than four");
  ASSERT_EQ(::rename(hostC("Other").c_str(), hostC("Data.Txt").c_str()), 0);
  EXPECT_EQ(read.st_ino, looked.st_ino);
  EXPECT_EQ(read.st_size, 4);
  char bytes[8] = {};
  EXPECT_EQ(fread(bytes, 1, sizeof bytes, in), 4u);
  EXPECT_STREQ(bytes, "four");
  fclose(in);
  ASSERT_EQ(os2::fileLength("C:\\DATA.TXT", &looked), 16);
  EXPECT_NE(read.st_ino, looked.st_ino);

  ASSERT_EQ(DosCreateDir("C:\\SUB", nullptr), NO_ERROR);
  const struct {
    const char* path;
    int error;
  } refused[] = {{"C:\\NONE", ENOENT}, {"C:\\NODIR\\X", ENOENT}, {"C:\\SUB", EACCES}};
  for (const auto& one : refused) {
    errno = 0;
    EXPECT_EQ(os2::openForReading(one.path, &read), nullptr) << one.path;
    EXPECT_EQ(errno, one.error) << one.path;
  }
}

// A directory looked up once: the names in it are found without regard to
// case, as in a whole path, by the look, the replacement and the copy, and
// the directory's own failures come at its look-up.
TEST_F(CrtFilesTest, FilesGoIntoADirectoryLookedUpOnce) {
  mkdir(hostC("Dst").c_str(), 0755);
  writeHostFile(hostC("Dst/Old.Txt"), "old");
  writeHostFile(hostC("Prog.Exe"), "program bytes");
  os2::FileDirectory directory;
  ASSERT_EQ(os2::openDirectory("C:\\dst", &directory), 0);
  EXPECT_EQ(os2::nameState(directory, "OLD.TXT"), EEXIST);
  EXPECT_EQ(os2::nameState(directory, "NEW.TXT"), 0);
  EXPECT_NE(os2::nameState(directory, "SUB\\X"), 0);

  FILE* out = os2::openReplacement(directory, "old.txt", "wb");
  ASSERT_NE(out, nullptr);
  fputs("new", out);
  ASSERT_EQ(os2::commitReplacement(out), 0);
  struct stat source = {};
  FILE* copy = os2::openReplacementCopy("C:\\PROG.EXE", directory, "Prog.Exe", &source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(source.st_size, 13);
  ASSERT_EQ(os2::commitReplacement(copy), 0);
  EXPECT_EQ(hostListing(hostC("Dst")), (std::vector<std::string>{"Old.Txt", "Prog.Exe"}));
  EXPECT_EQ(readHostFile(hostC("Dst/Old.Txt")), "new");
  EXPECT_EQ(os2::nameState(directory, "PROG.EXE"), EEXIST);

  const struct {
    const char* path;
    int error;
  } refused[] = {{"C:\\NONE", ENOENT}, {"C:\\NONE\\DST", ENOENT}, {"C:\\PROG.EXE", ENOTDIR}};
  for (const auto& one : refused) {
    os2::FileDirectory none;
    errno = 0;
    EXPECT_EQ(os2::openDirectory(one.path, &none), -1) << one.path;
    EXPECT_EQ(errno, one.error) << one.path;
  }
}

}  // namespace
