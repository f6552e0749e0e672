// The tools' and the benchmarks' command lines, as people and scripts meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/run_program.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

using testing::runProgram;

// Runs the tools and the benchmarks as child processes and checks their exit status, stdout and
// stderr. One test walks a table of command lines for lzss, mkmedia and desktop; the other tries
// the benchmarks it finds in the directory that OS2_TEST_BIN_DIR names. Both ask runProgram for
// stderr apart from stdout, so a message on the wrong stream fails the test.
class CommandLineTest : public testing::TempDir {};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(CommandLineTest, ToolsFollowTheConventions) {
  // Never created, so the rows that use it have a valid command line and fail only once the tool
  // looks for its input: status 1, not 2.
  const std::string missing = root() / "missing";
  const std::string out = root() / "out";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    // A part of stdout is enough; an empty string demands that stdout be empty.
    std::string output;  // on stdout
    std::string errors;  // on stderr, the program's name first
  };
  const Case cases[] = {
      {"lzss", {"--help"}, 0, "Usage: lzss -c IN OUT", ""},
      {"lzss", {"-h"}, 0, "--decompress", ""},
      {"lzss", {"--version"}, 0, "lzss (Vandrel for OS/2) 1.0.0\n", ""},
      {"lzss", {"--frob", "a", "b"}, 2, "", "lzss: unrecognized option '--frob'"},
      {"lzss", {"-x", "a", "b"}, 2, "", "lzss: invalid option -- 'x'"},
      {"lzss", {}, 2, "", "lzss: choose one of -c and -d"},
      {"lzss", {"-c", "-d", "a", "b"}, 2, "", "lzss: choose one of -c and -d"},
      {"lzss", {"-c", "a"}, 2, "", "lzss: give IN and OUT"},
      {"lzss", {"--expand", missing, out}, 1, "", "lzss: cannot open"},
      {"mkmedia", {"--help"}, 0, "Usage: mkmedia [OPTION]... SRC DEST", ""},
      {"mkmedia", {"--help"}, 0, "--large-sections", ""},
      {"mkmedia", {"-V"}, 0, "mkmedia (Vandrel for OS/2) 1.0.0\n", ""},
      {"mkmedia", {"--compress", "a", "b"}, 2, "", "mkmedia: unrecognized option '--compress'"},
      {"mkmedia", {"--debug=yes", "a", "b"}, 2, "", "mkmedia: option '--debug' doesn't allow an argument"},
      {"mkmedia", {"a"}, 2, "", "mkmedia: give SRC and DEST"},
      {"mkmedia", {missing, out}, 1, "", "mkmedia: " + missing + " is not a directory"},
      {"desktop", {"--help"}, 0, "Usage: desktop\n", ""},
      {"desktop", {"-V"}, 0, "desktop (Vandrel for OS/2) 1.0.0\n", ""},
      {"desktop", {"--frob"}, 2, "", "desktop: unrecognized option '--frob'"},
      {"desktop", {"now"}, 2, "", "desktop: takes no arguments"},
  };
  for (const auto& c : cases) {
    std::string line = std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]);
    auto run = runProgram(c.program, c.args, true);
    EXPECT_EQ(run.status, c.status) << line;
    // Empty needs its own check: every text contains the empty string, so contains() would pass
    // whatever was printed.
    if (c.output.empty()) {
      EXPECT_EQ(run.output, "") << line;
    } else {
      EXPECT_TRUE(contains(run.output, c.output)) << line << ": " << run.output;
    }
    if (c.errors.empty()) {
      EXPECT_EQ(run.errors, "") << line;
    } else {
      EXPECT_TRUE(run.errors.starts_with(c.errors)) << line << ": " << run.errors;
    }
    // Status 2 marks a command line that was not understood, and such errors must also point to
    // the help, as in "Try 'lzss --help'".
    if (c.status == 2) {
      EXPECT_TRUE(contains(run.errors, std::string("Try '") + c.program + " --help'")) << line;
    }
  }
}

// Each benchmark says how to use it, and measures nothing when asked.
TEST_F(CommandLineTest, BenchmarksTakeHelpAndQuick) {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::vector<std::string> benchmarks;
  for (const auto& entry : std::filesystem::directory_iterator(bin)) {
    std::string name = entry.path().filename().string();
    // Chosen by suffix, so a new benchmark is covered as soon as it is built, without a list to
    // keep up to date.
    if (name.ends_with("_bench")) benchmarks.push_back(name);
  }
  if (benchmarks.empty()) GTEST_SKIP() << "the benchmarks are not built";
  for (const auto& name : benchmarks) {
    auto run = runProgram(name, {"--help"}, true);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_TRUE(run.output.starts_with("Usage: " + name + " [--quick]")) << name << ": " << run.output;
    EXPECT_EQ(run.errors, "") << name;
    // Nothing measured: no report of a run follows the usage.
    EXPECT_LT(std::count(run.output.begin(), run.output.end(), '\n'), 15) << name << ": " << run.output;
    EXPECT_EQ(run.output.find("Run on"), std::string::npos) << name << ": " << run.output;
    // The unknown option follows a known one: a program that stopped looking at its arguments
    // after --quick would not end with 2.
    run = runProgram(name, {"--quick", "--frob"}, true);
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_TRUE(contains(run.errors, "--frob")) << name << ": " << run.errors;
  }
}

}  // namespace
}  // namespace tools
