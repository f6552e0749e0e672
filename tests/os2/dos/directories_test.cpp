// Creating and deleting directories and files, and a read-only drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os2/dos.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"

namespace {

class DirectoriesTest : public TempPrefix {};

TEST_F(DirectoriesTest, CreateDirMakesOneLevelUnderTheGivenCase) {
  ASSERT_EQ(DosCreateDir("C:\\Vndrl", nullptr), NO_ERROR);
  EXPECT_TRUE(hostExists(hostC("Vndrl")));
  ASSERT_EQ(DosCreateDir("c:\\VNDRL\\Data", nullptr), NO_ERROR);
  EXPECT_TRUE(hostExists(hostC("Vndrl/Data")));  // the existing parent is found, not made again
  // Forward slashes and ".." are accepted in a relative path: data is entered and left again,
  // which makes Lib a neighbour of Data.
  ASSERT_EQ(DosCreateDir("vndrl/data/../Lib", nullptr), NO_ERROR);
  EXPECT_TRUE(hostExists(hostC("Vndrl/Lib")));
}

TEST_F(DirectoriesTest, CreateDirCodes) {
  writeHostFile(hostC("FILE"), "x");
  mkdir(hostC("Dir").c_str(), 0755);
  // A parent that is missing and a parent that is a file both give ERROR_PATH_NOT_FOUND; a name
  // already taken gives ERROR_ACCESS_DENIED, whether by a file or a directory.
  struct {
    const char* path;
    APIRET rc;
  } cases[] = {
      {"C:\\DIR", ERROR_ACCESS_DENIED},   // exists
      {"C:\\file", ERROR_ACCESS_DENIED},  // a file of that name
      {"C:\\FILE\\SUB", ERROR_PATH_NOT_FOUND}, {"C:\\NO\\SUB", ERROR_PATH_NOT_FOUND},
      {"C:\\", ERROR_ACCESS_DENIED},           {"Q:\\NEW", ERROR_INVALID_DRIVE},
      {"C:\\A|B", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DosCreateDir(c.path, nullptr), c.rc);
  }
  // The whole path is 259 characters, within the reported 260, so here it is the 256-character
  // name that is too long.
  std::string longName = "C:\\" + std::string(256, 'n');
  EXPECT_EQ(DosCreateDir(longName.c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(DirectoriesTest, DeleteAndDeleteDir) {
  writeHostFile(hostC("File"), "");
  mkdir(hostC("Dir").c_str(), 0755);
  writeHostFile(hostC("Dir/Inner"), "x");
  writeHostFile(hostC("Locked"), "x");
  chmod(hostC("Locked").c_str(), 0444);
  mkdir(hostC("Cur").c_str(), 0755);
  // Makes Cur the current directory, which DosDeleteDir must refuse to remove even though it is
  // empty.
  setCurrentDir("\\Cur");

  EXPECT_EQ(DosDelete("C:\\dir"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("C:\\LOCKED"), ERROR_ACCESS_DENIED);  // read-only
  EXPECT_EQ(DosDelete("C:\\NONE"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosDelete("C:\\NONE\\X"), ERROR_PATH_NOT_FOUND);
  // Dir still holds Inner here. The order matters: the deletions at the end empty the directory
  // first and then show that it can go.
  EXPECT_EQ(DosDeleteDir("C:\\DIR"), ERROR_DIR_NOT_EMPTY);
  EXPECT_EQ(DosDeleteDir("C:\\cur"), ERROR_CURRENT_DIRECTORY);
  EXPECT_EQ(DosDeleteDir("C:\\"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDeleteDir("C:\\FILE"), ERROR_PATH_NOT_FOUND);

  EXPECT_EQ(DosDelete("C:\\DIR\\INNER"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("c:\\dir"), NO_ERROR);
  EXPECT_FALSE(hostExists(hostC("Dir")));
}

TEST_F(DirectoriesTest, ReadOnlyDriveDeniesChanges) {
  // Permissions never stop root, so use a read-only mount in a private namespace.
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 64, [](const std::string& dir) -> std::string {
    // The directory is made while the drive is still writable, so that the later delete has
    // something to find and can fail only because of the read-only mount.
    if (DosCreateDir("T:\\ONE", nullptr) != NO_ERROR) return "first directory not created";
    if (!remountReadOnly(dir)) return "remount failed";
    // Both calls run while the array is being filled, before either result is looked at.
    struct {
      const char* what;
      APIRET rc;
    } results[] = {{"create", DosCreateDir("T:\\TWO", nullptr)}, {"delete dir", DosDeleteDir("T:\\ONE")}};
    for (const auto& r : results) {
      if (r.rc != ERROR_ACCESS_DENIED) return std::string(r.what) + " gave " + std::to_string(r.rc);
    }
    return "";
  }));
}

}  // namespace
