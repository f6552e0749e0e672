/*
 * Pins down how mapPath turns an OS/2 path into a full name, a host path and facts about what
 * stands there. SetUp builds a small tree before each test: C: with \OS2 as its current directory,
 * D: on a directory that exists and E: on one that does not. The tests then put files, links or a
 * FIFO straight on the host, map a path to them and compare the MappedPath or the error code.
 * Where a directory comes from DosCreateDir, the order of lookups and file creation matters, as
 * names mapped in it earlier decide what later lookups find.
 */
#include "os2/dos/pathmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os2/dos.h"
#include "support/temp_prefix.h"

namespace {

class PathMapTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    mkdir((prefix() + "/medium").c_str(), 0755);
    // D: gets the directory just made, E: one that is never made. So E:\X gives ERROR_NOT_READY,
    // while Q:, which the map lacks, gives ERROR_INVALID_DRIVE.
    writeDriveMap("D: " + prefix() + "/medium\nE: " + prefix() + "/no-disc\n");
    mkdir(hostC("OS2").c_str(), 0755);
    mkdir(hostC("OS2/Apps").c_str(), 0755);
    writeHostFile(hostC("OS2/Readme.TXT"), "hello");
    setCurrentDir("\\OS2");
  }
};

// Rows that expect an error stop after rc. Their strings are then null and their flags false, so
// the loop must not compare them.
struct MapCase {
  const char* path;
  APIRET rc;
  const char* fullName;  // checked when rc is 0
  const char* hostBelowPrefix;
  bool exists;
  // Tells a name that could be created from one whose directory is absent too: true for
  // C:\os2\NewFile, false for C:\os2\New\Sub.
  bool parentExists;
};

// Components that exist take the host's spelling and absent ones keep the caller's: C:\os2\New\Sub
// becomes C:\OS2\New\Sub. Going up stops at the root, so three ".." from \OS2 still give C:\.
TEST_F(PathMapTest, MapsNamesAsTheFileSystemFindsThem) {
  const MapCase cases[] = {
      {"C:\\OS2\\APPS", NO_ERROR, "C:\\OS2\\Apps", "/drive_c/OS2/Apps", true, true},
      {"c:/os2/apps", NO_ERROR, "C:\\OS2\\Apps", "/drive_c/OS2/Apps", true, true},
      {"C:\\OS2/apps\\", NO_ERROR, "C:\\OS2\\Apps", "/drive_c/OS2/Apps", true, true},
      {"C:\\os2\\New\\Sub", NO_ERROR, "C:\\OS2\\New\\Sub", "/drive_c/OS2/New/Sub", false, false},
      {"C:\\os2\\NewFile", NO_ERROR, "C:\\OS2\\NewFile", "/drive_c/OS2/NewFile", false, true},
      {"apps", NO_ERROR, "C:\\OS2\\Apps", "/drive_c/OS2/Apps", true, true},
      {"README.txt", NO_ERROR, "C:\\OS2\\Readme.TXT", "/drive_c/OS2/Readme.TXT", true, true},
      {".\\Apps\\.\\..\\readme.txt", NO_ERROR, "C:\\OS2\\Readme.TXT", "/drive_c/OS2/Readme.TXT", true, true},
      {"..\\..\\..", NO_ERROR, "C:\\", "/drive_c", true, true},
      {"C:\\..\\..\\os2", NO_ERROR, "C:\\OS2", "/drive_c/OS2", true, true},
      {"C:\\OS2\\Readme.TXT\\inside", NO_ERROR, "C:\\OS2\\Readme.TXT\\inside",
       "/drive_c/OS2/Readme.TXT/inside", false, false},
      {"d:Setup.ini", NO_ERROR, "D:\\Setup.ini", "/medium/Setup.ini", false, true},
      {"D:\\", NO_ERROR, "D:\\", "/medium", true, true},
      {"Q:\\X", ERROR_INVALID_DRIVE},
      {"E:\\X", ERROR_NOT_READY},
      {"C:\\a<b", ERROR_INVALID_NAME},
      {"C:\\a*b", ERROR_INVALID_NAME},
      {"C:\\OS2\\a:b", ERROR_INVALID_NAME},
      {"1:\\X", ERROR_INVALID_NAME},
      {"C:\\tab\there", ERROR_INVALID_NAME},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.path);
    os2::dos::MappedPath mapped;
    ASSERT_EQ(os2::dos::mapPath(c.path, mapped), c.rc);
    if (c.rc != NO_ERROR) continue;
    EXPECT_EQ(mapped.fullName, c.fullName);
    EXPECT_EQ(mapped.hostPath, prefix() + c.hostBelowPrefix);
    EXPECT_EQ(mapped.exists, c.exists);
    EXPECT_EQ(mapped.parentExists, c.parentExists);
  }
}

TEST_F(PathMapTest, EnforcesTheLengthLimits) {
  // 259 characters and the zero: the longest path.
  os2::dos::MappedPath mapped;
  // 3 for the drive and root, 200, 1 for the separator and 55 make 259. The next case has one
  // character more and fails.
  EXPECT_EQ(os2::dos::mapPath(("C:\\" + std::string(200, 'a') + "\\" + std::string(55, 'b')).c_str(), mapped),
            NO_ERROR);
  EXPECT_EQ(os2::dos::mapPath(("C:\\" + std::string(200, 'a') + "\\" + std::string(56, 'b')).c_str(), mapped),
            ERROR_FILENAME_EXCED_RANGE);
  // 3 + 256 is 259, which the whole path may have; the single component is what is too long here.
  EXPECT_EQ(os2::dos::mapPath(("C:\\" + std::string(256, 'a')).c_str(), mapped), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(os2::dos::mapPath(std::string(300, 'a').c_str(), mapped), ERROR_FILENAME_EXCED_RANGE);
  // A relative name that fits alone can overflow once the current directory is put before it.
  EXPECT_EQ(os2::dos::mapPath(("C:\\" + std::string(254, 'a')).c_str(), mapped), NO_ERROR);
  EXPECT_EQ(os2::dos::mapPath(std::string(254, 'a').c_str(), mapped), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(os2::dos::mapPath(nullptr, mapped), ERROR_INVALID_PARAMETER);
}

TEST_F(PathMapTest, WildcardsOnlyWhereAsked) {
  os2::dos::MappedPath mapped;
  EXPECT_EQ(os2::dos::mapPath("C:\\OS2\\*.TXT", mapped), ERROR_INVALID_NAME);
  // Folding still applies to the directory in front of the pattern: os2 comes back as OS2, and the
  // pattern stays as given.
  ASSERT_EQ(os2::dos::mapPath("C:\\os2\\*.TXT", mapped, os2::dos::Wildcards::kInLastComponent), NO_ERROR);
  EXPECT_EQ(mapped.fullName, "C:\\OS2\\*.TXT");
  // The permission covers the last component alone, so a ? in the directory part is refused even
  // with the flag.
  EXPECT_EQ(os2::dos::mapPath("C:\\O?2\\*.TXT", mapped, os2::dos::Wildcards::kInLastComponent),
            ERROR_INVALID_NAME);
}

TEST_F(PathMapTest, LinksNeverLeadOutOfTheDrive) {
  ASSERT_EQ(symlink("/tmp", hostC("Out").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/target", hostC("Dangling").c_str()), 0);
  // A relative target that stays inside the drive, unlike the two absolute ones above.
  ASSERT_EQ(symlink("OS2", hostC("Inside").c_str()), 0);
  os2::dos::MappedPath mapped;
  EXPECT_EQ(os2::dos::mapPath("C:\\OUT\\x", mapped), ERROR_ACCESS_DENIED);
  // Naming the link itself is refused just as a path through it is, whether or not its target
  // exists.
  EXPECT_EQ(os2::dos::mapPath("C:\\out", mapped), ERROR_ACCESS_DENIED);
  EXPECT_EQ(os2::dos::mapPath("C:\\dangling", mapped), ERROR_ACCESS_DENIED);
  ASSERT_EQ(os2::dos::mapPath("C:\\inside\\apps", mapped), NO_ERROR);
  EXPECT_TRUE(mapped.isDirectory);
  // Z: is the host root: everything is inside it.
  ASSERT_EQ(os2::dos::mapPath(("Z:" + hostC("OUT")).c_str(), mapped), NO_ERROR);
  // The last component is matched without regard to case, and the host path names the link, not
  // its target /tmp.
  EXPECT_EQ(mapped.hostPath, hostC("Out"));
}

// A FIFO maps without error and is refused only by openCode. A directory is refused there too, but
// with another code and without isOther; an absent name passes, as an open may create it.
TEST_F(PathMapTest, TellsWhatIsNeitherAFileNorADirectory) {
  ASSERT_EQ(mkfifo(hostC("OS2/Pipe").c_str(), 0644), 0);
  struct Case {
    const char* path;
    bool isOther;
    APIRET openCode;
  } cases[] = {
      {"C:\\OS2\\PIPE", true, ERROR_OPEN_FAILED},
      {"C:\\OS2\\README.TXT", false, NO_ERROR},
      {"C:\\OS2\\APPS", false, ERROR_ACCESS_DENIED},
      {"C:\\OS2\\NEW", false, NO_ERROR},
  };
  for (const Case& c : cases) {
    os2::dos::MappedPath mapped;
    ASSERT_EQ(os2::dos::mapPath(c.path, mapped), NO_ERROR) << c.path;
    EXPECT_EQ(mapped.isOther, c.isOther) << c.path;
    EXPECT_EQ(os2::dos::openCode(mapped), c.openCode) << c.path;
  }
  // Below a FIFO there is nothing.
  os2::dos::MappedPath below;
  ASSERT_EQ(os2::dos::mapPath("C:\\OS2\\PIPE\\X", below), NO_ERROR);
  // The parent is there, but it is no directory that could hold X.
  EXPECT_FALSE(below.parentExists);
}

TEST_F(PathMapTest, PrefersTheExactNameAmongFoldedMatches) {
  // Differs only in case from the Readme.TXT of SetUp, so the host file system must tell case
  // apart for both to exist.
  writeHostFile(hostC("OS2/readme.txt"), "lower");
  os2::dos::MappedPath mapped;
  ASSERT_EQ(os2::dos::mapPath("C:\\OS2\\readme.txt", mapped), NO_ERROR);
  EXPECT_EQ(mapped.lastName, "readme.txt");
  ASSERT_EQ(os2::dos::mapPath("C:\\OS2\\README.TXT", mapped), NO_ERROR);
  // README.TXT equals neither name exactly. 'R' (0x52) sorts before 'r' (0x72), so Readme.TXT
  // wins.
  EXPECT_EQ(mapped.lastName, "Readme.TXT");  // the first in byte order
}

// A directory made by DosCreateDir is known to hold only names mapped in it
// since: a file created under such a name is found in any case.
TEST_F(PathMapTest, FindsOtherCasesInADirectoryItMade) {
  ASSERT_EQ(DosCreateDir("C:\\OS2\\New", nullptr), NO_ERROR);
  os2::dos::MappedPath mapped;
  struct Step {
    // Steps build on each other: the first maps Data.Bin while it is absent, the second creates it
    // under that spelling and looks it up in another.
    const char* create;  // host name put there before the lookup, or null
    const char* lookup;
    const char* found;  // the last name mapped
    bool exists;
  } steps[] = {
      {nullptr, "C:\\OS2\\NEW\\Data.Bin", "Data.Bin", false},
      {"Data.Bin", "C:\\OS2\\new\\DATA.BIN", "Data.Bin", true},  // created under the spelling looked up
      {nullptr, "C:\\OS2\\New\\data.bin", "Data.Bin", true},
      {nullptr, "C:\\OS2\\New\\MISSING", "MISSING", false},
  };
  for (const Step& step : steps) {
    if (step.create) writeHostFile(hostC(std::string("OS2/New/") + step.create), "x");
    ASSERT_EQ(os2::dos::mapPath(step.lookup, mapped), NO_ERROR) << step.lookup;
    EXPECT_EQ(mapped.lastName, step.found) << step.lookup;
    EXPECT_EQ(mapped.exists, step.exists) << step.lookup;
  }
  EXPECT_NE(DosDeleteDir("C:\\OS2\\New"), NO_ERROR);  // not empty; read as any other directory from now on
  ASSERT_EQ(os2::dos::mapPath("C:\\OS2\\New\\DATA.bin", mapped), NO_ERROR);
  EXPECT_EQ(mapped.lastName, "Data.Bin");
}

// The same with many names, as an installation puts in a directory: each
// file is found under any spelling, and a missing name stays missing under
// each spelling looked up.
TEST_F(PathMapTest, FindsOtherCasesAmongManyNamesInADirectoryItMade) {
  ASSERT_EQ(DosCreateDir("C:\\OS2\\Many", nullptr), NO_ERROR);
  os2::dos::MappedPath mapped;
  const int files = 3000;
  // name(7, true) is F7.DAT and name(7, false) is f7.dat.
  auto name = [](int i, bool upper) {
    return (upper ? "F" : "f") + std::to_string(i) + (upper ? ".DAT" : ".dat");
  };
  for (int i = 0; i < files; ++i) {
    ASSERT_EQ(os2::dos::mapPath(("C:\\OS2\\Many\\" + name(i, true)).c_str(), mapped), NO_ERROR);
    ASSERT_FALSE(mapped.exists);
    // The lookup has to come before the file, since the directory is known by the names mapped in
    // it. Even numbers get a file, odd ones stay missing.
    if (i % 2 == 0) writeHostFile(hostC("OS2/Many/" + name(i, true)), "x");
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < files; ++i) {
      ASSERT_EQ(os2::dos::mapPath(("C:\\OS2\\Many\\" + name(i, round == 1)).c_str(), mapped), NO_ERROR);
      EXPECT_EQ(mapped.exists, i % 2 == 0) << name(i, round == 1);
      // A file answers with its own spelling: f4.dat gives F4.DAT. A missing name gives back the
      // one asked for: f5.dat stays f5.dat in round 0, although F5.DAT was looked up earlier.
      EXPECT_EQ(mapped.lastName, name(i, i % 2 == 0 || round == 1)) << name(i, round == 1);
    }
  }
}

}  // namespace
