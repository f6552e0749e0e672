// Bit-stream files: the bit order of both directions, fields across bytes and
// blocks, and the fatal end of the input.
#include "lzss/decoder/bitio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_prefix.h"

namespace {

using ::testing::ExitedWithCode;

// Each direction is tested against host bytes on its own: input tests place known bytes on the
// host and read them as fields, output tests write fields and compare the resulting bytes. A round
// trip over random fields then joins the two. The path names the same file as hostC("BITS"), so
// both views stay in step. Where a bit file is expected to end the process, the calls run in a
// child and its exit status tells the outcomes apart.
class BitFileTest : public TempPrefix {
 protected:
  const char* path = "C:\\BITS";
  std::string bytes() const { return readHostFile(hostC("BITS")); }
};

TEST_F(BitFileTest, ReadsFieldsMostSignificantBitFirstAcrossBytes) {
  writeHostFile(hostC("BITS"), std::string("\xA5\x0F\x80\x00\x00\x01\xFF", 7));
  PBITFILE in = OpenInputBitFile(path);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(InputBit(in), 1);
  EXPECT_EQ(InputBits(in, 8), 0x4Au);  // the last seven bits of 0xA5 and the top bit of 0x0F
  EXPECT_EQ(InputBits(in, 4), 0x1u);
  EXPECT_EQ(InputBits(in, 3), 0x7u);
  // The fields before this one take 1 + 8 + 4 + 3 = 16 bits, so it starts on a byte boundary and
  // covers the bytes 80 00 00 01.
  EXPECT_EQ(InputBits(in, 32), 0x80000001u);  // the first bit read lands in bit 31
  EXPECT_EQ(InputBit(in), 1);
  CloseInputBitFile(in);
}

TEST_F(BitFileTest, WritesBitsFromTheTopAndPadsThePartialByteWithZeros) {
  struct Case {
    const char* name;
    std::vector<std::pair<ULONG, int>> fields;  // count 0 means OutputBit
    std::string expected;
  };
  const Case cases[] = {
      {"1 0 1", {{1, 0}, {0, 0}, {7, 0}}, "\xA0"},
      {"bits above the count are ignored", {{0xFFFFFFFD, 3}}, "\xA0"},
      {"16 bits, nothing at close", {{0xBEEF, 16}}, "\xBE\xEF"},
      {"field across bytes", {{1, 0}, {0x1FF, 9}, {0, 6}}, std::string("\xFF\xC0", 2)},
      {"32 bits", {{0x12345678, 32}, {1, 1}}, std::string("\x12\x34\x56\x78\x80", 5)},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    PBITFILE out = OpenOutputBitFile(path);
    ASSERT_NE(out, nullptr);
    for (auto [value, count] : c.fields) {
      // OutputBit takes any nonzero value as a one, so the 7 in the first case writes a single 1
      // bit.
      if (count == 0) {
        OutputBit(out, static_cast<int>(value));
      } else {
        OutputBits(out, value, count);
      }
    }
    CloseOutputBitFile(out);
    EXPECT_EQ(bytes(), c.expected) << c.name;
  }
}

TEST_F(BitFileTest, RandomFieldsReadBackAsWrittenOverManyBlocks) {
  std::mt19937 random(7);
  std::vector<std::pair<ULONG, int>> fields;
  size_t bits = 0;
  while (bits < 8 * 3 * BITIO_BLOCK_SIZE) {
    int count = static_cast<int>(random() % 32) + 1;
    // Shifting a 32-bit one by 32 is undefined, so the full width has its own mask.
    ULONG value = static_cast<ULONG>(random()) & (count == 32 ? ~0u : (1u << count) - 1);
    fields.emplace_back(value, count);
    bits += count;
  }
  PBITFILE out = OpenOutputBitFile(path);
  ASSERT_NE(out, nullptr);
  for (auto [value, count] : fields) OutputBits(out, value, count);
  CloseOutputBitFile(out);
  EXPECT_EQ(bytes().size(), (bits + 7) / 8);

  PBITFILE in = OpenInputBitFile(path);
  ASSERT_NE(in, nullptr);
  size_t mismatches = 0;
  // Counting the differences gives one failure message instead of one for each of the many fields.
  for (auto [value, count] : fields) mismatches += InputBits(in, count) != value;
  EXPECT_EQ(mismatches, 0u);
  CloseInputBitFile(in);
}

TEST_F(BitFileTest, OpeningAMissingFileGivesNone) {
  EXPECT_EQ(OpenInputBitFile("C:\\MISSING"), nullptr);
  EXPECT_EQ(OpenOutputBitFile("C:\\NO\\DIR\\OUT"), nullptr);
  EXPECT_FALSE(hostExists(hostC("NO")));
}

TEST_F(BitFileTest, TheEndOfTheInputEndsTheProcessWithStatusOne) {
  writeHostFile(hostC("BITS"), "");
  // Status 2 means the open failed and 0 that the read came back, so only the exit inside the read
  // gives 1. The alarm kills a child that hangs.
  EXPECT_EXIT(
      {
        alarm(30);
        PBITFILE in = OpenInputBitFile(path);
        if (!in) std::exit(2);
        InputBit(in);
        std::exit(0);
      },
      ExitedWithCode(1), "");

  // Every bit of the last byte can be read; only the next one is missing.
  writeHostFile(hostC("BITS"), "\x01");
  EXPECT_EXIT(
      {
        alarm(30);
        PBITFILE in = OpenInputBitFile(path);
        if (!in || InputBits(in, 7) != 0 || InputBit(in) != 1) std::exit(2);
        InputBits(in, 2);
        std::exit(0);
      },
      ExitedWithCode(1), "");
}

TEST_F(BitFileTest, AWriteThatFailsEndsTheProcessWithStatusOne) {
  // The limit is set inside the child, so the test process itself can still write. The failure may
  // come from either the write or the close.
  EXPECT_EXIT(
      {
        alarm(30);
        FileSizeLimit full(0);
        PBITFILE out = OpenOutputBitFile("C:\\FULL");
        if (!out) std::exit(2);
        OutputBits(out, 5, 3);
        CloseOutputBitFile(out);
        std::exit(0);
      },
      ExitedWithCode(1), "");
}

}  // namespace
