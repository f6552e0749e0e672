#include <gtest/gtest.h>

#include <string>

#include "lzss/encoder/compressor.h"
#include "tools/reference_expander.h"
#include "tools/run_program.h"
#include "tools/sample_data.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

using testing::RunProgram;

class LzssProgramTest : public testing::TempDir {};

TEST_F(LzssProgramTest, CompressesAndExpandsFilesExactly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"tiny", {'A'}},
      {"repetitive", lzss::testing::Repeated({'a', 'b', 'c'}, 100000)},
      {"random", lzss::testing::RandomBytes(200000, 11)},
      {"text", lzss::testing::Text(200000, 12)},
  };
  auto binary = lzss::testing::HostFile("/usr/bin/bash", 1 << 20);
  if (!binary.empty()) cases.push_back({"binary", binary});
  for (const auto& c : cases) {
    auto in = root() / "in", packed = root() / "packed", out = root() / "out";
    Write(in, c.data);
    auto run = RunProgram("lzss", {"-c", in, packed});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    auto expanded = lzss::testing::ReferenceExpander(0x77).Expand(Read(packed));
    ASSERT_TRUE(expanded.has_value()) << c.name;
    EXPECT_TRUE(*expanded == c.data) << c.name;
    run = RunProgram("lzss", {"-d", packed, out});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    EXPECT_TRUE(Read(out) == c.data) << c.name;
  }
  EXPECT_EQ(Listing(root()), (std::vector<std::string>{"in", "out", "packed"}))
      << "no temporary file is left";
}

// A failed run says why, exits with 1, and leaves an existing OUT as it was
// and no temporary file beside it.
TEST_F(LzssProgramTest, FailuresLeaveOutputUntouched) {
  auto packed = lzss::CompressBytes(lzss::testing::Text(50000, 13));
  std::vector<uint8_t> truncated(packed.begin(), packed.end() - 3);
  Write(root() / "truncated", truncated);
  Write(root() / "empty", std::vector<uint8_t>{});
  Write(root() / "plain", std::string("not compressed"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string out = root() / "out";
  const Case cases[] = {
      {{"-d", root() / "truncated", out}, "truncated"},
      {{"-d", root() / "empty", out}, "truncated"},
      {{"-d", root() / "plain", out}, "truncated"},
      {{"-d", root() / "missing", out}, "cannot open"},
      {{"-c", root() / "missing", out}, "cannot open"},
      {{"-c", root() / "plain", root() / "no" / "such" / "dir"}, "cannot create"},
  };
  for (const auto& c : cases) {
    Write(out, std::string("previous"));
    auto run = RunProgram("lzss", c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args[1] << ": " << run.output;
    EXPECT_EQ(ReadText(out), "previous") << c.args[1];
  }
  EXPECT_EQ(Listing(root()), (std::vector<std::string>{"empty", "out", "plain", "truncated"}));
}

TEST_F(LzssProgramTest, RejectsAWrongCommandLine) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-c", "a"}, {"-x", "a", "b"}}) {
    auto run = RunProgram("lzss", args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage"), std::string::npos);
  }
}

// The compressor and expander need nothing of the screen: `ldd` lists the
// shared libraries the program loads, and the installer serves as the
// control that shows the check can see them.
TEST(LzssProgramLinks, NoFontOrImageLibrary) {
  auto libraries = [](const std::string& program) {
    const char* bin = std::getenv("OS2_TEST_BIN_DIR");
    return testing::RunCommand("ldd " + testing::Quote(std::string(bin ? bin : ".") + "/" + program));
  };
  auto lzss = libraries("lzss");
  ASSERT_EQ(lzss.status, 0) << lzss.output;
  for (const char* name : {"freetype", "fontconfig", "png"})
    EXPECT_EQ(lzss.output.find(name), std::string::npos) << name << " in\n" << lzss.output;
  auto installer = libraries("install");
  ASSERT_EQ(installer.status, 0) << installer.output;
  EXPECT_NE(installer.output.find("freetype"), std::string::npos) << installer.output;
}

}  // namespace
}  // namespace tools
