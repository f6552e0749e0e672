// The compressor's output through the installer's own expansion: every file
// of a run must come back byte for byte, whatever earlier files left in the
// window they share.
#include <gtest/gtest.h>

#include "lzss/decoder/comp.h"
#include "lzss/encoder/compressor.h"
#include "support/temp_prefix.h"
#include "tools/sample_data.h"

namespace {

class CopyExpandTest : public TempPrefix {};

TEST_F(CopyExpandTest, ExpandsWhatTheCompressorWrites) {
  struct Case {
    std::string name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"tiny", {'V'}},
      {"repetitive", lzss::testing::repeated({0, 0, 0, 1}, 300000)},
      {"random", lzss::testing::randomBytes(300000, 31)},
      {"text", lzss::testing::text(300000, 32)},
  };
  for (const char* path : {"/usr/bin/cmake", "/usr/bin/bash", "/usr/bin/ls"}) {
    auto data = lzss::testing::hostFile(path, 2 << 20);
    if (!data.empty()) cases.push_back({path, std::move(data)});
  }
  for (const auto& c : cases) {
    auto packed = lzss::compressBytes(c.data);
    writeHostFile(hostC("IN.DA_"), std::string(packed.begin(), packed.end()));
    ULONG size = CopyExpand("C:\\IN.DA_", "C:\\OUT.DAT");
    EXPECT_EQ(size, c.data.size()) << c.name;
    EXPECT_TRUE(readHostFile(hostC("OUT.DAT")) == std::string(c.data.begin(), c.data.end())) << c.name;
  }
}

}  // namespace
