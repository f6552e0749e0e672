#include "hostio/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostio/process_identity.h"
#include "hostio/temporary_names.h"
#include "hostio/written_file_systems.h"
#include "support/unprivileged.h"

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
    SCOPED_TRACE(std::to_string(c.targetThere) + " " + std::to_string(c.expected) + " " +
                 std::to_string(c.bytes));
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

namespace {

// A replaced file keeps its permissions (and, where this process may give
// them, its owner), whichever way the new file was made: named while small,
// unnamed, or moved into an unnamed one as it grew. A link is replaced by a
// file of the permissions asked for.
TEST_F(ReplacementFileTest, AReplacedFileKeepsItsModeAndOwner) {
  struct Case {
    long long expected;
    long long written;
  } cases[] = {
      {4, 4}, {hostio::ReplacementFile::kUnknownSize, 4}, {hostio::ReplacementFile::kMayGrow, 3 << 20}};
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)}) {
      const std::string target = dir_ + "/target";
      put(target, "old");
      ASSERT_EQ(chmod(target.c_str(), mode), 0);
      if (root) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
      }
      hostio::ReplacementFile file;
      ASSERT_EQ(file.create(target, 0666, c.expected), 0);
      const std::string bytes(size_t(c.written), 'n');
      ASSERT_EQ(write(file.fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
      file.grew(c.written);
      ASSERT_EQ(file.commit(), 0);
      struct stat made;
      ASSERT_EQ(stat(target.c_str(), &made), 0);
      EXPECT_EQ(made.st_mode & 07777, mode) << c.expected << " " << std::oct << mode;
      EXPECT_EQ(fs::file_size(target), size_t(c.written));
      if (root) {
        EXPECT_EQ(made.st_uid, 65534u) << c.expected;
      }
      fs::remove(target);
    }
  }
  put(dir_ + "/private", "secret");
  ASSERT_EQ(chmod((dir_ + "/private").c_str(), 0600), 0);
  fs::create_symlink("private", dir_ + "/link");
  hostio::ReplacementFile file;
  ASSERT_EQ(file.create(dir_ + "/link", 0640), 0);
  ASSERT_EQ(file.commit(), 0);
  struct stat made;
  ASSERT_EQ(lstat((dir_ + "/link").c_str(), &made), 0);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 0007, 0u);  // 0640 less the umask
  EXPECT_EQ(get(dir_ + "/private"), "secret");
}

}  // namespace

namespace {

// The flush of what the process wrote takes a few files one by one; one it
// cannot open to sync (write-only, as a copy of a write-only source is) is
// still flushed, with its file system whole, instead of failing the flush.
TEST_F(ReplacementFileTest, AFileThatCannotBeReadIsStillFlushed) {
  ASSERT_TRUE(handOverToUnprivileged(dir_));
  OS2_EXPECT_ISOLATED(runUnprivileged([&]() -> std::string {
    for (const char* name : {"readable", "write-only"}) {
      hostio::ReplacementFile file;
      const std::string target = dir_ + "/" + name;
      if (file.create(target, std::string(name) == "readable" ? 0600 : 0200) != 0) return "cannot create";
      if (write(file.fd(), "x", 1) != 1 || file.commit() != 0) return "cannot write";
    }
    const int error = hostio::flushWrittenFileSystems();
    return error == 0 ? "" : std::string("the flush failed: ") + strerror(error);
  }));
}

}  // namespace
