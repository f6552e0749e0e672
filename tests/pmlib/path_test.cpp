// Splitting, joining and creating paths.
#include "pmlib/source/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "os2/dos.h"
#include "pmlib/source/misc.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"

namespace {

// C: is current with \OS2 as its current directory; C:\OS2\APPS and the file
// C:\OS2\README.TXT exist, C:\NEW does not.
class PathTest : public TempPrefix {
 protected:
  // The base SetUp goes first because hostC() builds on the prefix directory it makes.
  void SetUp() override {
    TempPrefix::SetUp();
    std::filesystem::create_directories(hostC("OS2/APPS"));
    writeHostFile(hostC("OS2/README.TXT"), "read me");
    setCurrentDir("\\OS2");
  }

  bool isHostDir(const std::string& relative) { return std::filesystem::is_directory(hostC(relative)); }
};

// One input with the three outputs SplitPath should give. Drives count from 1 for A:, so 3 is C:
// and 26 is Z:.
struct SplitCase {
  const char* path;
  ULONG drive;
  const char* directory;
  const char* name;
};

TEST_F(PathTest, SplitPathCutsIntoDriveDirectoryAndName) {
  const SplitCase cases[] = {
      {"C:\\OS2\\APPS", 3, "\\OS2\\", "APPS"},
      {"C:\\NEW\\SUB", 3, "\\NEW\\SUB", ""},
      {"c:\\new", 3, "\\new", ""},
      {"APPS", 3, "\\OS2", "APPS"},
      {"NEW\\SUB", 3, "\\OS2\\NEW\\SUB", ""},
      {"C:\\", 3, "\\", ""},
      {"\\OS2", 3, "\\", "OS2"},
      {"c:\\os2\\apps", 3, "\\os2\\", "apps"},
      {"C:\\OS2\\README.TXT", 3, "\\OS2\\", "README.TXT"},
      {"C:\\OS2\\", 3, "\\OS2\\", ""},
      {"C:APPS", 3, "\\OS2", "APPS"},
      {"d:\\NEW", 4, "\\NEW", ""},
      {"Z:\\no-such-dir-here", 26, "\\no-such-dir-here", ""},
      {"C:/OS2/APPS", 3, "\\OS2\\", "APPS"},
      {"DIR.EXT\\SUB", 3, "\\OS2\\DIR.EXT\\SUB", ""},
      {"..\\NEW", 3, "\\NEW", ""},
      {"..", 3, "\\", ""},
      {".", 3, "\\OS2", ""},
      {"C:\\OS2\\.\\APPS\\..\\NEW\\", 3, "\\OS2\\NEW\\", ""},
      {"\\..\\..\\X", 3, "\\X", ""},
  };
  for (const SplitCase& c : cases) {
    ULONG drive = 0xdeadbeef;
    char directory[CCHMAXPATH];
    char name[CCHMAXPATH];
    // With no terminator in the buffer, an expected empty name passes only if SplitPath really
    // writes one.
    std::memset(name, 'x', sizeof name);
    SplitPath(c.path, &drive, directory, name);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_STREQ(directory, c.directory) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
}

// Each output pointer may be null on its own. The last call, with none given, only has to return.
TEST_F(PathTest, SplitPathFillsOnlyOutputsGiven) {
  ULONG drive = 0;
  SplitPath("C:\\OS2\\APPS", &drive, nullptr, nullptr);
  EXPECT_EQ(drive, 3u);
  char name[CCHMAXPATH] = "";
  SplitPath("C:\\OS2\\APPS", nullptr, nullptr, name);
  EXPECT_STREQ(name, "APPS");
  SplitPath("C:\\OS2\\APPS", nullptr, nullptr, nullptr);
}

// Both paths overflow CCHMAXPATH (260) in different ways. The absolute one has 303 characters by
// itself; the relative one has 100, but C:, the 201 characters of the current directory and a
// backslash bring it to 304. SplitPath must then leave all three outputs as they were, CreatePath
// must report the length, and QualifyPath must return an empty string.
TEST_F(PathTest, SplitPathWritesNothingThatDoesNotFit) {
  const std::string longPath = "C:\\" + std::string(300, 'L');
  // The relative path fits, but behind a long current directory it does not.
  const std::string deep = "\\" + std::string(200, 'D');
  // The absolute path is not affected by this, so one current directory serves both rounds.
  setCurrentDir(deep);
  const std::string relative(100, 'R');
  for (const std::string& path : {longPath, relative}) {
    ULONG drive = 0xdeadbeef;
    char directory[CCHMAXPATH] = "untouched";
    char name[CCHMAXPATH] = "untouched";
    SplitPath(path.c_str(), &drive, directory, name);
    EXPECT_EQ(drive, 0xdeadbeef) << path.size();
    EXPECT_STREQ(directory, "untouched") << path.size();
    EXPECT_STREQ(name, "untouched") << path.size();
    EXPECT_EQ(CreatePath(path.c_str()), ULONG(ERROR_FILENAME_EXCED_RANGE)) << path.size();
    char qualified[CCHMAXPATH] = "untouched";
    EXPECT_STREQ(QualifyPath(path.c_str(), qualified), "") << path.size();
  }
  SplitPath(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CreatePath(nullptr), ULONG(ERROR_INVALID_PARAMETER));
}

// Each call starts from a different state: part of the path there, all of it there, or none. The
// second call also shows that names match without regard to case, since a\b\c finds A\B\C and
// succeeds.
TEST_F(PathTest, CreatePathMakesMissingTail) {
  std::filesystem::create_directories(hostC("A"));
  EXPECT_EQ(CreatePath("C:\\A\\B\\C"), 0u);
  EXPECT_TRUE(isHostDir("A/B/C"));
  EXPECT_EQ(CreatePath("c:\\a\\b\\c"), 0u);  // exists already
  // Doubled and closing backslashes must not count as empty components.
  EXPECT_EQ(CreatePath("C:\\X\\\\Y\\"), 0u);
  EXPECT_TRUE(isHostDir("X/Y"));
  // Relative paths start at the current directory \OS2, so this one lands in OS2/REL/SUB, and
  // ..\UP below lands in the root.
  EXPECT_EQ(CreatePath("REL\\SUB"), 0u);
  EXPECT_TRUE(isHostDir("OS2/REL/SUB"));
  EXPECT_EQ(CreatePath("..\\UP"), 0u);
  EXPECT_TRUE(isHostDir("UP"));
  EXPECT_EQ(CreatePath("C:/SLASH/ED"), 0u);
  EXPECT_TRUE(isHostDir("SLASH/ED"));
}

TEST_F(PathTest, CreatePathStopsAtFirstFailure) {
  // A file where a directory should be: the level below it cannot be made.
  EXPECT_EQ(CreatePath("C:\\OS2\\README.TXT\\SUB\\DEEPER"), ULONG(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(hostExists(hostC("OS2/README.TXT/SUB")));
}

// A read-only mount refuses even root, which file permissions would not stop. The body reports
// through its returned string, and the check for A shows that the refusal left nothing behind.
TEST_F(PathTest, CreatePathReportsDriveThatRefuses) {
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 64, [](const std::string& hostDir) -> std::string {
    if (!remountReadOnly(hostDir)) return "cannot remount read-only";
    ULONG rc = CreatePath("T:\\A\\B");
    if (rc != ERROR_ACCESS_DENIED) return "result " + std::to_string(rc);
    if (std::filesystem::exists(hostDir + "/A")) return "created A";
    return "";
  }));
}

// The closing backslash tells the two kinds of result apart: a path that exists comes back without
// one, a missing one with it, so APPS gives C:\OS2\APPS but NEW\SUB gives C:\OS2\NEW\SUB\. The
// root keeps its single backslash. The 200-character name makes 207 in full, which still fits.
TEST_F(PathTest, QualifyPathGivesFullForm) {
  const std::string longName(200, 'N');
  std::filesystem::create_directories(hostC("OS2/" + longName));
  const struct {
    std::string path;
    std::string full;
  } cases[] = {
      {"C:\\OS2\\APPS", "C:\\OS2\\APPS"}, {"APPS", "C:\\OS2\\APPS"}, {"NEW\\SUB", "C:\\OS2\\NEW\\SUB\\"},
      {"c:\\new", "C:\\new\\"},           {"C:\\", "C:\\"},          {"\\OS2", "C:\\OS2"},
      {longName, "C:\\OS2\\" + longName},
  };
  for (const auto& c : cases) {
    char output[CCHMAXPATH];
    // Both sides are char pointers, so this compares addresses: the function must return the
    // caller's own buffer.
    EXPECT_EQ(QualifyPath(c.path.c_str(), output), output);
    EXPECT_EQ(std::string(output), c.full) << c.path;
  }
}

// A backslash goes in only where the path is not empty and does not already end in one. An empty
// component still adds it, so C:\A becomes C:\A\.
TEST(PathText, AppendPathAddsOneBackslash) {
  const struct {
    const char* path;
    const char* component;
    const char* result;
  } cases[] = {
      {"C:", "X", "C:\\X"},     {"C:\\", "X", "C:\\X"}, {"", "X", "X"}, {"C:\\OS2", "APPS", "C:\\OS2\\APPS"},
      {"C:\\A", "", "C:\\A\\"},
  };
  for (const auto& c : cases) {
    char path[CCHMAXPATH];
    std::strcpy(path, c.path);
    EXPECT_EQ(AppendPath(path, c.component), path);
    EXPECT_STREQ(path, c.result) << c.path << " + " << c.component;
  }
  char path[CCHMAXPATH];
  std::strcpy(path, ("C:\\" + std::string(250, 'P')).c_str());
  const std::string before = path;
  // 253 characters plus a backslash and 7 more make 261, too long for the buffer, so the path must
  // stay whole instead of being cut.
  AppendPath(path, "TOOLONG");
  EXPECT_EQ(std::string(path), before);
}

// Drive 0 and null parts are left out. A drive with a name but no directory means the root, so 3
// and APPS give C:\APPS.
TEST(PathText, MergePathJoinsWhatIsGiven) {
  // These 256 characters fit behind C: alone, but with \NAME the result has 263. MergePath must
  // then give an empty string, not a shortened path.
  const std::string longDir = "\\" + std::string(255, 'D');
  const struct {
    ULONG drive;
    const char* directory;
    const char* name;
    const char* result;
  } cases[] = {
      {3, "\\OS2", "APPS", "C:\\OS2\\APPS"},
      {3, nullptr, "APPS", "C:\\APPS"},
      {0, nullptr, "APPS", "APPS"},
      {0, nullptr, nullptr, ""},
      {3, "\\OS2\\", "X", "C:\\OS2\\X"},
      {4, "\\", nullptr, "D:\\"},
      {0, "DIR", "X", "DIR\\X"},
      {3, longDir.c_str(), "NAME", ""},
  };
  for (const auto& c : cases) {
    char output[CCHMAXPATH];
    std::memset(output, 'x', sizeof output);
    EXPECT_EQ(MergePath(c.drive, c.directory, c.name, output), output);
    EXPECT_STREQ(output, c.result) << c.drive << " " << (c.directory ? c.directory : "-") << " "
                                   << (c.name ? c.name : "-");
  }
}

TEST_F(PathTest, SetPathChangesDriveAndDirectory) {
  std::filesystem::create_directories(prefix() + "/d/WORK");
  writeDriveMap("D: " + prefix() + "/d\n");
  EXPECT_EQ(SetPath("C:\\OS2\\APPS"), 0u);
  char dir[CCHMAXPATH];
  ULONG size = sizeof dir;
  ASSERT_EQ(DosQueryCurrentDir(3, reinterpret_cast<PBYTE>(dir), &size), 0u);
  // DosQueryCurrentDir gives the directory without drive or leading backslash.
  EXPECT_STREQ(dir, "OS2\\APPS");

  EXPECT_EQ(SetPath("d:\\work"), 0u);
  ULONG disk = 0, logical = 0;
  DosQueryCurrentDisk(&disk, &logical);
  EXPECT_EQ(disk, 4u);
  EXPECT_EQ(SetPath("D:\\MISSING"), ULONG(ERROR_PATH_NOT_FOUND));
}

// Despite the name, the answer is whether anything matches the spec: plain files count, and so do
// wildcards with at least one match.
TEST_F(PathTest, IsDirectoryFindsFilesAndDirectories) {
  const struct {
    const char* spec;
    BOOL found;
  } cases[] = {
      {"C:\\OS2\\APPS", TRUE}, {"C:\\OS2\\README.TXT", TRUE}, {"C:\\OS2\\*", TRUE}, {"C:\\OS2\\*.TXT", TRUE},
      {"C:\\NEW", FALSE},      {"C:\\OS2\\*.DOC", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDirectory(c.spec), c.found) << c.spec;
}

TEST(PathLength, IsTheSystemMaximum) { EXPECT_EQ(GetPathLength(), ULONG(CCHMAXPATH)); }

}  // namespace
