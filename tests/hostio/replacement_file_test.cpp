#include "hostio/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostio/process_identity.h"
#include "hostio/temporary_names.h"

namespace {

namespace fs = std::filesystem;

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hostio-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> listing(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string get(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The name a temporary of a process that has ended would have.
  static std::string deadTemporary() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return ".~tmp-" + std::to_string(child) + "-1-0";
  }

  std::string dir_;
};

TEST_F(ReplacementFileTest, ReplacesALinkAndLeavesNothingWhenDiscarded) {
  put(dir_ + "/victim", "keep me");
  fs::create_symlink("victim", dir_ + "/target");
  {
    hostio::ReplacementFile file;
    ASSERT_EQ(file.create(dir_ + "/target"), 0);
    ASSERT_EQ(write(file.fd(), "half", 4), 4);
  }  // dropped without commit
  EXPECT_TRUE(fs::is_symlink(dir_ + "/target"));
  EXPECT_EQ(listing(dir_), (std::vector<std::string>{"target", "victim"}));

  hostio::ReplacementFile file;
  ASSERT_EQ(file.create(dir_ + "/target"), 0);
  std::fputs("new", file.stream());
  ASSERT_EQ(file.commit(), 0);
  EXPECT_FALSE(fs::is_symlink(dir_ + "/target"));
  EXPECT_EQ(get(dir_ + "/target"), "new");
  EXPECT_EQ(get(dir_ + "/victim"), "keep me");
  EXPECT_EQ(listing(dir_), (std::vector<std::string>{"target", "victim"}));
}

TEST_F(ReplacementFileTest, NeverReplacesADirectoryOrAFifo) {
  fs::create_directory(dir_ + "/dir");
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  hostio::ReplacementFile file;
  EXPECT_EQ(file.create(dir_ + "/dir"), EISDIR);
  EXPECT_EQ(file.create(dir_ + "/fifo"), EEXIST);
  EXPECT_TRUE(fs::is_fifo(dir_ + "/fifo"));
  EXPECT_EQ(listing(dir_), (std::vector<std::string>{"dir", "fifo"}));
}

// What a killed process left is removed by the next one: found in the
// directory it writes into, or through the registry of the dead process.
TEST_F(ReplacementFileTest, TemporariesOfEndedProcessesAreSwept) {
  const std::string dead = deadTemporary();
  const std::string live = fs::path(hostio::temporaryName("")).filename();
  for (const std::string& name : {dead, live, std::string(".~tmp-12-x-0"), std::string("plain")})
    put(dir_ + "/" + name, "x");
  fs::create_directories(dir_ + "/" + deadTemporary() + "/DATA");  // a medium built beside its destination
  hostio::sweepDeadTemporaries(dir_);
  std::vector<std::string> kept = {live, ".~tmp-12-x-0", "plain"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(listing(dir_), kept);

  const std::string elsewhere = dir_ + "/elsewhere", registry = dir_ + "/registry";
  fs::create_directories(elsewhere);
  fs::create_directories(registry);
  const std::string orphan = deadTemporary();
  put(elsewhere + "/" + orphan, "x");
  const std::string owner = orphan.substr(6, orphan.rfind('-') - 6);  // "<pid>-<start>"
  put(registry + "/" + owner, elsewhere + "\n");
  hostio::useTemporaryRegistry(registry);
  EXPECT_EQ(listing(elsewhere), std::vector<std::string>{});
  EXPECT_EQ(listing(registry), std::vector<std::string>{});
}

// A forked child's temporaries carry its own pid, even when its parent named
// some before the fork.
TEST_F(ReplacementFileTest, AForkedChildNamesItsTemporariesAfterItself) {
  const std::string parents = hostio::temporaryName("");
  ASSERT_EQ(parents.rfind(".~tmp-" + std::to_string(getpid()) + "-", 0), 0u) << parents;
  pid_t child = fork();
  if (child == 0) {
    const std::string own = hostio::temporaryName("");
    _exit(own.rfind(".~tmp-" + std::to_string(getpid()) + "-", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A new file for a name that is free stays unnamed until it takes that
// name; for a target that is there, a small one is written under a
// temporary name and one that may grow leaves its name once past the small
// size. Either way the whole content arrives at the target.
TEST_F(ReplacementFileTest, ANewFileIsNamedOnlyToReplaceASmallOne) {
  const std::string block(256 * 1024, 'g');
  const long long large = hostio::ReplacementFile::kSmallFile + 2 * block.size();
  struct Case {
    bool targetThere;
    long long expected;
    long long bytes;
    bool namedAtEnd;  // a temporary name is in the directory before the commit
  } cases[] = {
      {true, 4096, 4096, true},
      {true, hostio::ReplacementFile::kMayGrow, 4096, true},
      {true, hostio::ReplacementFile::kMayGrow, large, false},
      {true, hostio::ReplacementFile::kUnknownSize, 4096, false},
      {false, 4096, 4096, false},
      {false, hostio::ReplacementFile::kMayGrow, 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.targetThere) + " " + std::to_string(c.expected) + " " + std::to_string(c.bytes));
    if (c.targetThere) put(dir_ + "/target", "old");
    hostio::ReplacementFile file;
    ASSERT_EQ(file.create(dir_ + "/target", 0644, c.expected), 0);
    FILE* stream = file.stream();
    long long written = 0;
    while (written < c.bytes) {
      size_t piece = std::min<size_t>(block.size(), size_t(c.bytes - written));
      ASSERT_EQ(std::fwrite(block.data(), 1, piece, stream), piece);
      written += static_cast<long long>(piece);
      ASSERT_EQ(std::fflush(stream), 0);
      file.grew(written);
    }
    EXPECT_EQ(listing(dir_).size(), (c.targetThere ? 1u : 0u) + (c.namedAtEnd ? 1u : 0u));
    ASSERT_EQ(file.commit(), 0);
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"target"});
    EXPECT_EQ(static_cast<long long>(fs::file_size(dir_ + "/target")), c.bytes);
    EXPECT_EQ(get(dir_ + "/target").find_first_not_of('g'), std::string::npos);
    fs::remove(dir_ + "/target");
  }
}

// A name taken while the new file was written is replaced, as any target is.
TEST_F(ReplacementFileTest, ANameTakenMeanwhileIsReplaced) {
  hostio::ReplacementFile file;
  ASSERT_EQ(file.create(dir_ + "/target", 0644, 3), 0);
  ASSERT_EQ(write(file.fd(), "new", 3), 3);
  put(dir_ + "/target", "someone else's");
  ASSERT_EQ(file.commit(), 0);
  EXPECT_EQ(get(dir_ + "/target"), "new");
  EXPECT_EQ(listing(dir_), std::vector<std::string>{"target"});
}

}  // namespace
