// Decoding run-length compressed 8-bit rows, and refusing what would overrun.
#include "os2/gpi/rle8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Rle8Case {
  const char* name;
  uint32_t width, height;
  Bytes stream;
  Bytes expected;  // indices, bottom row first
};

class Rle8Decodes : public ::testing::TestWithParam<Rle8Case> {};

TEST_P(Rle8Decodes, ToTheExpectedIndices) {
  const Rle8Case& c = GetParam();
  std::vector<uint8_t> indices;
  std::string error;
  ASSERT_TRUE(os2::gpi::decodeRle8(c.stream, c.width, c.height, &indices, &error)) << error;
  EXPECT_EQ(indices, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Rle8Decodes,
    ::testing::Values(Rle8Case{"runs", 4, 2, {2, 7, 2, 8, 0, 0, 4, 9, 0, 1}, {7, 7, 8, 8, 9, 9, 9, 9}},
                      // An odd literal run is padded to an even length; the pad byte is no pixel.
                      Rle8Case{"literal_odd", 3, 1, {0, 3, 1, 2, 3, 0xEE, 0, 1}, {1, 2, 3}},
                      Rle8Case{"literal_even", 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {1, 2, 3, 4}},
                      // End of line leaves the rest of the line at 0.
                      Rle8Case{"short_line", 3, 2, {1, 5, 0, 0, 3, 6, 0, 1}, {5, 0, 0, 6, 6, 6}},
                      // End of bitmap early: the rest stays 0.
                      Rle8Case{"early_end", 2, 2, {2, 4, 0, 1}, {4, 4, 0, 0}},
                      // Delta: 1 right and 1 up from (1, 0) gives (2, 1).
                      Rle8Case{"delta", 3, 2, {1, 1, 0, 2, 1, 1, 1, 2, 0, 1}, {1, 0, 0, 0, 0, 2}},
                      // The last line ended by its run, without an end-of-bitmap code.
                      Rle8Case{"no_end_code", 2, 1, {2, 3, 0, 0}, {3, 3}}),
    [](const auto& param) { return std::string(param.param.name); });

struct Rle8Error {
  const char* name;
  uint32_t width, height;
  Bytes stream;
};

class Rle8Refuses : public ::testing::TestWithParam<Rle8Error> {};

TEST_P(Rle8Refuses, WithAnErrorInsteadOfAnOverrun) {
  const Rle8Error& c = GetParam();
  std::vector<uint8_t> indices;
  std::string error;
  EXPECT_FALSE(os2::gpi::decodeRle8(c.stream, c.width, c.height, &indices, &error));
  EXPECT_NE(error.find("RLE8"), std::string::npos) << error;
  EXPECT_EQ(indices.size(), size_t{c.width} * c.height);
}

INSTANTIATE_TEST_SUITE_P(Streams, Rle8Refuses,
                         ::testing::Values(Rle8Error{"run_past_line", 3, 2, {4, 1, 0, 1}},
                                           Rle8Error{"literal_past_line", 2, 1, {0, 3, 1, 2, 3, 0, 0, 1}},
                                           Rle8Error{"literal_cut_short", 4, 1, {0, 4, 1, 2}},
                                           Rle8Error{"literal_pad_missing", 3, 1, {0, 3, 1, 2, 3}},
                                           Rle8Error{"delta_past_top", 2, 2, {0, 2, 0, 3, 0, 1}},
                                           Rle8Error{"delta_past_right", 2, 2, {0, 2, 3, 0, 0, 1}},
                                           Rle8Error{"delta_cut_short", 2, 2, {0, 2, 1}},
                                           Rle8Error{"line_above_top", 1, 1, {1, 1, 0, 0, 0, 0, 0, 1}},
                                           Rle8Error{"run_above_top", 1, 1, {1, 1, 0, 0, 1, 2, 0, 1}},
                                           Rle8Error{"ends_early", 2, 2, {2, 1, 0, 0}},
                                           Rle8Error{"odd_byte_at_end", 2, 2, {2, 1, 0}},
                                           Rle8Error{"empty", 1, 1, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
