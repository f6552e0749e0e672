// The compressor: the format bit for bit, round trips, and how close it comes to the optimum.
#include "lzss/encoder/compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>

#include "support/file_size_limit.h"
#include "tools/reference_expander.h"
#include "tools/sample_data.h"
#include "tools/temp_dir.h"

namespace lzss {
namespace {

using testing::ReferenceExpander;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CompressorTest, WritesTheFormatBitForBit) {
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      {"empty: end token only", {}, {0x00, 0x00}},
      {"one literal, end token, zero fill", bytes("A"), {0xA0, 0x80, 0x00}},
      // Two literals, then a match at slot 1 of length 5 that overlaps the bytes it writes.
      {"overlapping match", bytes("ABABABA"), {0xA0, 0xD0, 0x80, 0x00, 0x90, 0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(compressBytes(c.in), c.out) << c.name;
}

// Sizes and patterns chosen around the window: distances of 16383, 16384 and
// 16385 bytes, slot 0 as a match source, block ends inside matches.
TEST(CompressorTest, RoundTripsThroughAnIndependentExpander) {
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
  };
  std::vector<Case> cases = {
      {"one byte", bytes("x")},
      {"two bytes", bytes("xy")},
      {"three equal bytes", bytes("zzz")},
      {"zeros", std::vector<uint8_t>(100000, 0)},
      {"period 16383", testing::repeated(testing::randomBytes(16383, 1), 70000)},
      {"period 16384", testing::repeated(testing::randomBytes(16384, 2), 70000)},
      {"period 16385", testing::repeated(testing::randomBytes(16385, 3), 70000)},
      {"short period", testing::repeated(bytes("abcabd"), 50000)},
      {"random", testing::randomBytes(300000, 4)},
      {"two letters", testing::randomBytes(200000, 5, 2)},
      {"text", testing::text(400000, 6)},
  };
  for (const char* path : {"/usr/bin/cmake", "/usr/bin/bash", "/etc/services"}) {
    auto data = testing::hostFile(path, 1 << 20);
    if (!data.empty()) cases.push_back({path, std::move(data)});
  }
  for (size_t blockSize : {size_t{1} << 20, size_t{777}}) {
    for (const auto& c : cases) {
      CompressOptions options;
      options.blockSize = blockSize;
      auto packed = compressBytes(c.in, options);
      // The window is not cleared between files; a file must expand the same
      // whatever an earlier one left there.
      for (uint8_t fill : {0x00, 0x5A}) {
        auto expanded = ReferenceExpander(fill).expand(packed);
        ASSERT_TRUE(expanded.has_value()) << c.name << ", block " << blockSize;
        EXPECT_TRUE(*expanded == c.in) << c.name << ", block " << blockSize << ", fill " << int(fill);
      }
    }
  }
}

// Bytes of the cheapest valid stream for `in`: the longest match at each
// position, found by comparing every earlier position of the window with the
// same first three bytes, and the cheapest parse over them (every match costs
// the same, so the longest tells all the lengths a position offers). Sources
// lie within the file and `maxDistance` back; slot 0 is never one.
size_t optimalSize(const std::vector<uint8_t>& in, size_t maxDistance) {
  const size_t n = in.size();
  std::vector<size_t> longest(n, 0);
  std::unordered_map<uint32_t, std::vector<size_t>> earlier;  // by first three bytes, oldest first
  for (size_t i = 0; i + 3 <= n; ++i) {
    const size_t limit = std::min<size_t>(18, n - i);
    auto& sources = earlier[uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2]];
    for (auto from = sources.rbegin(); from != sources.rend() && i - *from <= maxDistance; ++from) {
      if ((*from + 1) % 16384 == 0) continue;
      size_t length = 3;
      while (length < limit && in[*from + length] == in[i + length]) ++length;
      longest[i] = std::max(longest[i], length);
      if (length == limit) break;
    }
    sources.push_back(i);
  }
  std::vector<size_t> cost(n + 1, 0);
  for (size_t i = n; i-- > 0;) {
    cost[i] = 9 + cost[i + 1];
    for (size_t length = 3; length <= longest[i]; ++length)
      cost[i] = std::min(cost[i], 19 + cost[i + length]);
  }
  return (cost[0] + 15 + 7) / 8;
}

TEST(CompressorTest, FindsTheCheapestParseWhenTheSearchIsComplete) {
  CompressOptions complete;
  complete.searchDepth = 1 << 20;
  for (auto in :
       {testing::randomBytes(3000, 7, 2), testing::randomBytes(3000, 8, 4), testing::text(3000, 9)}) {
    EXPECT_EQ(compressBytes(in, complete).size(), optimalSize(in, 16383));
  }
}

// Runs of random bytes with random lengths, as in images and tables.
std::vector<uint8_t> runs(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  while (data.size() < size) data.insert(data.end(), 1 + rng() % 40, static_cast<uint8_t>(rng() % 6));
  data.resize(size);
  return data;
}

// With its default settings the compressor stays within 0.05 % of the
// cheapest stream, matches of a whole window back included, on inputs larger
// than the window.
TEST(CompressorTest, StaysNearTheOptimumOfTheFormat) {
  struct Case {
    std::string name;
    std::vector<uint8_t> in;
  };
  std::vector<Case> cases = {
      {"text", testing::text(48 << 10, 21)},
      {"runs", runs(48 << 10, 22)},
      {"period of a window", testing::repeated(testing::randomBytes(16384, 23, 16), 40 << 10)},
  };
  for (const char* path : {"/usr/bin/bash", "/usr/bin/cmake", "/etc/services"}) {
    auto data = testing::hostFile(path, 64 << 10);
    if (data.size() > 32 << 10) cases.push_back({path, std::move(data)});
  }
  for (const auto& c : cases) {
    double size = static_cast<double>(compressBytes(c.in).size());
    double optimum = static_cast<double>(optimalSize(c.in, 16384));
    EXPECT_LE(size / optimum, 1.0005) << c.name << ": " << size << " bytes, the optimum " << optimum;
  }
}

// A medium made twice from the same tree is the same, on any machine.
TEST(CompressorTest, OutputDoesNotDependOnTheThreads) {
  auto in = testing::text(200000, 14);
  auto more = testing::randomBytes(50000, 15, 3);
  in.insert(in.end(), more.begin(), more.end());
  CompressOptions one, several;
  one.threads = 1;
  several.threads = 5;
  one.blockSize = several.blockSize = 10000;
  auto packed = compressBytes(in, several);
  EXPECT_TRUE(packed == compressBytes(in, one));
  EXPECT_TRUE(ReferenceExpander().expand(packed) == in);
}

TEST(CompressorTest, LongRunsCostAboutOneMatchPerEighteenBytes) {
  std::vector<uint8_t> zeros(1 << 20, 0);
  EXPECT_LT(compressBytes(zeros).size(), zeros.size() / 18 * 19 / 8 + 64);
}

class CompressorStreamTest : public tools::testing::TempDir {};

TEST_F(CompressorStreamTest, StreamsReportReadAndWriteErrors) {
  std::string error;
  std::FILE* directory = std::fopen(root().c_str(), "rb");  // opens, then every read fails
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(directory, nullptr);
  ASSERT_NE(sink, nullptr);
  EXPECT_FALSE(compressStream(directory, sink, &error));
  EXPECT_FALSE(error.empty());
  std::fclose(directory);
  std::fclose(sink);

  std::FILE* source = std::tmpfile();
  std::FILE* full = std::tmpfile();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(full, nullptr);
  auto data = testing::randomBytes(100000, 10);
  std::fwrite(data.data(), 1, data.size(), source);
  std::rewind(source);
  error.clear();
  {
    FileSizeLimit disk(1000);  // the output's disk is full after 1000 bytes
    EXPECT_FALSE(compressStream(source, full, &error));
  }
  EXPECT_FALSE(error.empty());
  std::fclose(source);
  std::fclose(full);
}

}  // namespace
}  // namespace lzss
