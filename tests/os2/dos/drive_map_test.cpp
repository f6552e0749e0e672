// Which host directory each drive letter stands for, and the drive map file.
#include "os2/dos/drive_map.h"

#include <gtest/gtest.h>

#include "os2/dos.h"
#include "os2/dos/platform.h"
#include "support/temp_prefix.h"

namespace {

// Roots may lie inside one another, so the longest one that contains the path wins:
// /p/drive_c/media/disk1 is under C:, D: and Z:, and goes to D: as "disk1". A root matches whole
// path components, so /p/drive_cx is not in /p/drive_c and falls to Z:.
TEST(DriveMapTest, PlacesAHostDirectoryOnTheDriveWithTheLongestRoot) {
  os2::dos::DriveRoots roots;
  // The array index is the letter's distance from A, one less than the drive number in the
  // results: C: has index 2 and number 3.
  roots['C' - 'A'] = "/p/drive_c";
  roots['D' - 'A'] = "/p/drive_c/media";
  roots['Z' - 'A'] = "/";
  struct {
    const char* host;
    int drive;
    const char* dir;
  } cases[] = {
      {"/p/drive_c/OS2/Apps", 3, "OS2\\Apps"},
      {"/p/drive_c", 3, ""},
      {"/p/drive_c/media/disk1", 4, "disk1"},
      {"/p/drive_cx", 26, "p\\drive_cx"},
      {"/", 26, ""},
      {"/odd/na\\me", 26, ""},  // a name OS/2 cannot write: the root instead
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    os2::dos::DrivePlace place = os2::dos::placeOnDrive(roots, c.host);
    EXPECT_EQ(place.drive, c.drive);
    EXPECT_EQ(place.currentDir, c.dir);
  }
}

class DriveMapFileTest : public TempPrefix {};

TEST_F(DriveMapFileTest, ReadsLettersInEitherCaseAndKeepsCAndZ) {
  // Lines starting with # or ; are skipped, a trailing slash and outer blanks are cut, and blanks
  // inside a path stay. A relative path or a missing colon leaves the letter unmapped.
  writeDriveMap(
      "# media\n"
      "d: /srv/medium/\n"
      "\n"
      "; ignored\n"
      "E:   /srv/with space  \n"
      "C: /elsewhere\n"
      "Z: /elsewhere\n"
      "F: relative/dir\n"
      "G /no/colon\n");
  EXPECT_EQ(os2::dos::driveState(4).hostRoot, "/srv/medium");
  EXPECT_EQ(os2::dos::driveState(5).hostRoot, "/srv/with space");
  EXPECT_EQ(os2::dos::driveState(3).hostRoot, prefix() + "/drive_c");
  EXPECT_EQ(os2::dos::driveState(26).hostRoot, "/");
  EXPECT_FALSE(os2::dos::driveState(6).mapped);
  EXPECT_FALSE(os2::dos::driveState(7).mapped);
  ULONG drive = 0, mask = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&drive, &mask), NO_ERROR);
  // Bit 0 is A:, so C:, D:, E: and Z: are bits 2, 3, 4 and 25.
  EXPECT_EQ(mask, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 25));
}

TEST_F(DriveMapFileTest, CreatesThePrefixOnFirstUse) {
  std::string fresh = prefix() + "/new/prefix";
  setenv("OS2_PREFIX", fresh.c_str(), 1);
  // The prefix is remembered, so the changed variable counts only after a reset.
  os2::dos::resetPlatform();
  EXPECT_EQ(os2::dos::prefixPath(), fresh);
  EXPECT_TRUE(hostExists(fresh + "/drive_c"));
  FILESTATUS3 status;
  EXPECT_EQ(DosQueryPathInfo("C:\\", FIL_STANDARD, &status, sizeof status), NO_ERROR);
}

}  // namespace
