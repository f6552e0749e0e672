#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "lzss/encoder/compressor.h"
#include "tools/reference_expander.h"
#include "tools/run_program.h"
#include "tools/sample_data.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

using testing::runCommand;
using testing::runProgram;

class LzssProgramTest : public testing::TempDir {};

TEST_F(LzssProgramTest, CompressesAndExpandsFilesExactly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"tiny", {'A'}},
      {"repetitive", lzss::testing::repeated({'a', 'b', 'c'}, 100000)},
      {"random", lzss::testing::randomBytes(200000, 11)},
      {"text", lzss::testing::text(200000, 12)},
  };
  auto binary = lzss::testing::hostFile("/usr/bin/bash", 1 << 20);
  if (!binary.empty()) cases.push_back({"binary", binary});
  for (const auto& c : cases) {
    auto in = root() / "in", packed = root() / "packed", out = root() / "out";
    write(in, c.data);
    auto run = runProgram("lzss", {"-c", in, packed});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    auto expanded = lzss::testing::ReferenceExpander(0x77).expand(readBytes(packed));
    ASSERT_TRUE(expanded.has_value()) << c.name;
    EXPECT_TRUE(*expanded == c.data) << c.name;
    run = runProgram("lzss", {"-d", packed, out});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    EXPECT_TRUE(readBytes(out) == c.data) << c.name;
  }
  EXPECT_EQ(listing(root()), (std::vector<std::string>{"in", "out", "packed"}))
      << "no temporary file is left";
}

// A failed run says why, exits with 1, and leaves an existing OUT as it was
// and no temporary file beside it.
TEST_F(LzssProgramTest, FailuresLeaveOutputUntouched) {
  auto packed = lzss::compressBytes(lzss::testing::text(50000, 13));
  std::vector<uint8_t> truncated(packed.begin(), packed.end() - 3);
  write(root() / "truncated", truncated);
  write(root() / "empty", std::vector<uint8_t>{});
  write(root() / "plain", std::string("not compressed"));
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
    write(out, std::string("previous"));
    auto run = runProgram("lzss", c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args[1] << ": " << run.output;
    EXPECT_EQ(readText(out), "previous") << c.args[1];
  }
  EXPECT_EQ(listing(root()), (std::vector<std::string>{"empty", "out", "plain", "truncated"}));
}

// OUT naming IN itself, by any name or link, is refused before anything is
// written: IN stays as it was.
TEST_F(LzssProgramTest, InputAndOutputThatAreOneFileAreRefused) {
  const auto packed = lzss::compressBytes(lzss::testing::text(5000, 16));
  const std::string in = root() / "in";
  ASSERT_EQ(mkdir((root() / "sub").c_str(), 0755), 0);
  for (const char* mode : {"-c", "-d"}) {
    for (const std::string& out : {in, std::string(root() / "sub" / ".." / "in"),
                                   std::string(root() / "hard"), std::string(root() / "soft")}) {
      write(in, packed);
      std::filesystem::remove(root() / "hard");
      std::filesystem::remove(root() / "soft");
      ASSERT_EQ(link(in.c_str(), (root() / "hard").c_str()), 0);
      ASSERT_EQ(symlink(in.c_str(), (root() / "soft").c_str()), 0);
      auto run = runProgram("lzss", {mode, in, out});
      EXPECT_EQ(run.status, 1) << mode << " " << out;
      EXPECT_NE(run.output.find("lzss: " + in + " and " + out + " are the same file"), std::string::npos)
          << mode << " " << out << ": " << run.output;
      EXPECT_TRUE(readBytes(root() / "in") == packed) << mode << " " << out;
    }
  }
  std::filesystem::remove(root() / "hard");
  std::filesystem::remove(root() / "soft");
  EXPECT_EQ(listing(root()), (std::vector<std::string>{"in", "sub"})) << "no temporary file";
}

// A write that fails while the expansion goes on (here beyond a file size
// limit) ends the run with the reason; OUT stays as it was.
TEST_F(LzssProgramTest, AFailedWriteEndsTheExpansion) {
  const auto data = lzss::testing::text(3000000, 15);
  write(root() / "packed", lzss::compressBytes(data));
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  const std::string lzss = std::string(bin ? bin : ".") + "/lzss";
  for (bool existing : {false, true}) {
    const auto out = root() / "out";
    std::filesystem::remove(out);
    if (existing) write(out, std::string("previous"));
    // 1024 KiB: the fourth chunk fails; the signal of the limit is ignored, so the write fails instead.
    auto run = testing::runCommand(
        "sh -c " + testing::quote("trap '' XFSZ; ulimit -f 1024; exec " + testing::quote(lzss) + " -d " +
                                  testing::quote(root() / "packed") + " " + testing::quote(out)));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + out.string() + " (error 112)"), std::string::npos)
        << run.output;
    EXPECT_EQ(std::filesystem::exists(out), existing);
    if (existing) {
      EXPECT_EQ(readText(out), "previous");
    }
  }
  EXPECT_EQ(listing(root()), (std::vector<std::string>{"out", "packed"}));
}

// OUT a FIFO or a character device, or a link to one, is written into and
// stays what it is; a directory is refused; a link to anything else is
// replaced, its target untouched. The expansion is several chunks long.
TEST_F(LzssProgramTest, OutputsThatAreNoRegularFileAreNeverReplaced) {
  const auto data = lzss::testing::text(1500000, 14);
  write(root() / "in", data);
  ASSERT_EQ(runProgram("lzss", {"-c", root() / "in", root() / "packed"}).status, 0);
  const auto fifo = root() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", root() / "to-fifo");
  for (const char* command : {"-c", "-d", "-d via a link"}) {
    const auto out = command[2] ? root() / "to-fifo" : fifo;
    std::vector<uint8_t> received;
    std::thread reader([&] {
      // Reads until lzss has written and closed its end, for at most 60 s; without
      // a writer a non-blocking read gives 0 at once, so 0 only ends it after some data.
      int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      uint8_t buffer[65536];
      for (int waits = 0; fd >= 0 && waits < 6000;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) received.insert(received.end(), buffer, buffer + got);
        if (got == 0 && !received.empty()) break;
        if (got <= 0) {
          usleep(10000);
          ++waits;
        }
      }
      if (fd >= 0) close(fd);
    });
    auto run =
        runProgram("lzss", {std::string(command, 2), root() / (command[1] == 'c' ? "in" : "packed"), out});
    reader.join();
    EXPECT_EQ(run.status, 0) << command << ": " << run.output;
    EXPECT_TRUE(received == (command[1] == 'c' ? readBytes(root() / "packed") : data)) << command;
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo))) << command;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(root() / "to-fifo")));
  std::filesystem::remove(root() / "to-fifo");

  auto run = runProgram("lzss", {"-c", root() / "in", root()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(root().string() + ": is a directory"), std::string::npos) << run.output;

  write(root() / "victim", std::string("keep me"));
  std::filesystem::create_symlink("victim", root() / "link");
  ASSERT_EQ(runProgram("lzss", {"-d", root() / "packed", root() / "link"}).status, 0);
  EXPECT_EQ(readText(root() / "victim"), "keep me");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(root() / "link")));
  EXPECT_TRUE(readBytes(root() / "link") == data);

  const auto device = root() / "null";  // the numbers of the null device, in the test's own directory
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "skipped the character device: mknod is not allowed here (" << std::strerror(errno)
                 << ")";
  }
  for (const char* command : {"-c", "-d"}) {
    run = runProgram("lzss", {command, root() / (command[1] == 'c' ? "in" : "packed"), device});
    EXPECT_EQ(run.status, 0) << command << ": " << run.output;
    EXPECT_TRUE(std::filesystem::is_character_file(std::filesystem::symlink_status(device))) << command;
  }
  EXPECT_EQ(listing(root()), (std::vector<std::string>{"fifo", "in", "link", "null", "packed", "victim"}));
}

// The compressor and expander need nothing of the screen: `ldd` lists the
// shared libraries the program loads, and the installer's C library serves
// as the control that shows the check can see them (FreeType and libpng are
// linked into the installer where their static archives are there).
TEST(LzssProgramLinks, NoFontOrImageLibrary) {
  auto libraries = [](const std::string& program) {
    const char* bin = std::getenv("OS2_TEST_BIN_DIR");
    return testing::runCommand("ldd " + testing::quote(std::string(bin ? bin : ".") + "/" + program));
  };
  auto lzss = libraries("lzss");
  ASSERT_EQ(lzss.status, 0) << lzss.output;
  for (const char* name : {"freetype", "fontconfig", "png"})
    EXPECT_EQ(lzss.output.find(name), std::string::npos) << name << " in\n" << lzss.output;
  auto installer = libraries("install");
  ASSERT_EQ(installer.status, 0) << installer.output;
  EXPECT_NE(installer.output.find("libc.so"), std::string::npos) << installer.output;
}

// An OUT that replaces a file or a link is flushed to the disk before it is put
// in place, as a power loss could otherwise cost the old content; a new OUT is
// not, like the output of other command-line compressors.
TEST_F(LzssProgramTest, OnlyAReplacementIsFlushedToTheDisk) {
  if (runCommand("strace -o /dev/null true").status != 0) GTEST_SKIP() << "strace cannot run here";
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  const std::string lzss = std::string(bin ? bin : ".") + "/lzss";
  const auto text = lzss::testing::text(20000, 14);
  write(root() / "in", text);
  write(root() / "packed", lzss::compressBytes(text));
  struct Case {
    const char* name;
    const char* mode;
    const char* in;
    void (*place)(const std::filesystem::path& out);  // what is at OUT before the run
    int flushes;
  };
  const Case cases[] = {
      {"new -d", "-d", "packed", [](const std::filesystem::path&) {}, 0},
      {"new -c", "-c", "in", [](const std::filesystem::path&) {}, 0},
      {"file -d", "-d", "packed", [](const std::filesystem::path& out) { write(out, std::string("old")); },
       1},
      {"file -c", "-c", "in", [](const std::filesystem::path& out) { write(out, std::string("old")); }, 1},
      {"link -d", "-d", "packed", [](const std::filesystem::path& out) { symlink("elsewhere", out.c_str()); },
       1},
  };
  for (const auto& c : cases) {
    const auto out = root() / "out", log = root() / "calls";
    std::filesystem::remove(out);
    c.place(out);
    // The leak check of a sanitized build cannot run under strace.
    auto run = testing::runCommand(
        "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -e "
        "trace=fsync,fdatasync,sync_file_range -o " +
        testing::quote(log) + " " + testing::quote(lzss) + " " + c.mode + " " +
        testing::quote(root() / c.in) + " " + testing::quote(out));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    const std::string calls = readText(log);
    int flushes = 0;
    for (size_t at = 0; (at = calls.find("sync(", at)) != std::string::npos; ++at) ++flushes;
    EXPECT_EQ(flushes, c.flushes) << c.name << ":\n" << calls;
    if (c.mode[1] == 'd') {
      EXPECT_TRUE(readBytes(out) == text) << c.name;
    }
  }
}

}  // namespace
}  // namespace tools
