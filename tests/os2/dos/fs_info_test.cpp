// A drive's allocation figures, large drives included.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstring>

#include "os2/dos.h"
#include "os2/dos/fs_allocation.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"

namespace {

// The first factor is widened so that the product is worked out in 64 bits; 6 GiB would not fit in
// 32.
unsigned long long bytes(const FSALLOCATE& a, ULONG units) {
  return static_cast<unsigned long long>(a.cbSector) * a.cSectorUnit * units;
}

TEST(FsAllocationTest, UnitCountsFitAtAnySize) {
  // 100 TiB holds about 215 billion blocks of 512 bytes, too many for a 32-bit count, so units
  // must grow with the drive. The checks below want the largest count that fits: that many units
  // stay within the size, and one more goes past it.
  struct {
    unsigned long long total, free, block;
  } cases[] = {
      {1ull << 20, 1ull << 19, 4096},
      {6ull << 30, 5ull << 30, 4096},
      {100ull << 40, 99ull << 40, 512},  // 100 TiB in 512-byte blocks
      {1ull << 62, 1ull << 61, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    FSALLOCATE a = os2::dos::allocationFor(c.total, c.free, c.block);
    EXPECT_EQ(a.cbSector, 512);
    EXPECT_LE(bytes(a, a.cUnit), c.total);
    EXPECT_GT(bytes(a, a.cUnit + 1ull), c.total);
    EXPECT_LE(bytes(a, a.cUnitAvail), c.free);
    EXPECT_GT(bytes(a, a.cUnitAvail + 1ull), c.free);
  }
}

class FsInfoTest : public TempPrefix {};

TEST_F(FsInfoTest, ReportsTheDrivesSpaceInEighteenBytes) {
  // Two bytes more than the record, filled with 0xEF, so that a write past the 18th byte shows.
  unsigned char record[20];
  std::memset(record, 0xEF, sizeof record);
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, record, 18), NO_ERROR);
  EXPECT_EQ(record[18], 0xEF);
  FSALLOCATE a;
  std::memcpy(&a, record, 18);
  struct statvfs host;
  ASSERT_EQ(statvfs(hostC().c_str(), &host), 0);
  // statvfs counts blocks in units of f_frsize, so that is the factor to use, not f_bsize.
  EXPECT_EQ(bytes(a, a.cUnit), static_cast<unsigned long long>(host.f_blocks) * host.f_frsize);

  EXPECT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
  EXPECT_EQ(DosQueryFSInfo(17, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosQueryFSInfo(3, 2, &a, sizeof a), ERROR_INVALID_LEVEL);
  EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, 17), ERROR_BUFFER_OVERFLOW);
  // A letter mapped to a directory that does not exist is a drive that is not ready, unlike a
  // letter with no mapping, which is invalid.
  writeDriveMap("E: " + prefix() + "/absent\n");
  EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
}

TEST_F(FsInfoTest, DrivesBeyondFourGigabytes) {
  // tmpfs reserves nothing up front, so a 6 GiB one costs no memory.
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 6u << 20, [](const std::string&) -> std::string {
    FSALLOCATE a;
    if (DosQueryFSInfo(20, FSIL_ALLOC, &a, sizeof a) != NO_ERROR) return "query failed";
    // The size is passed in KiB, so 6 << 20 makes 6 << 30 bytes. Nothing has been written to the
    // drive, so the free space must equal the total.
    if (bytes(a, a.cUnit) != 6ull << 30) return "total " + std::to_string(bytes(a, a.cUnit));
    if (bytes(a, a.cUnitAvail) != 6ull << 30) return "free " + std::to_string(bytes(a, a.cUnitAvail));
    return "";
  }));
}

}  // namespace
