// Replacing a store file whole, under a lock a stuck process cannot hold forever.
#include "os2/storage/store_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/lock_holder.h"
#include "support/temp_prefix.h"

namespace {

using StoreFile = TempPrefix;

// Two threads of one process replace the same file over and over, while a
// third reads it: every replacement succeeds and every read sees one of the
// two contents whole.
TEST_F(StoreFile, ConcurrentReplacementsOfOneFileNeverMix) {
  const std::string path = prefix() + "/shared.ini";
  const std::string first(48 * 1024, 'a');
  const std::string second(80 * 1024, 'b');
  ASSERT_TRUE(os2::storage::replaceFile(path, first));

  std::atomic<int> failures{0};
  std::atomic<bool> writing{true};
  auto replaceRepeatedly = [&](const std::string& content) {
    for (int i = 0; i < 40; ++i)
      if (!os2::storage::replaceFile(path, content)) ++failures;
  };
  int mixedReads = 0;
  std::thread reader([&] {
    while (writing) {
      const std::string seen = readHostFile(path);
      if (seen != first && seen != second) ++mixedReads;
    }
  });
  std::thread one(replaceRepeatedly, first);
  std::thread two(replaceRepeatedly, second);
  one.join();
  two.join();
  writing = false;
  reader.join();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mixedReads, 0);
  const std::string last = readHostFile(path);
  EXPECT_TRUE(last == first || last == second);
}

TEST_F(StoreFile, FailedReplacementLeavesTheFileAndNoTemporary) {
  const std::string dir = prefix() + "/store";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/entry";
  ASSERT_TRUE(os2::storage::replaceFile(path, "old"));
  // A directory in the file's place: the rename fails.
  const std::string blocked = dir + "/blocked";
  std::filesystem::create_directories(blocked);
  writeHostFile(blocked + "/x", "x");
  EXPECT_FALSE(os2::storage::replaceFile(blocked, "new"));
  EXPECT_EQ(readHostFile(path), "old");
  int entries = 0;
  for (const auto& item : std::filesystem::directory_iterator(dir)) entries += item.is_regular_file();
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

// A lock that another process holds and never gives back: the wait ends,
// the lock is not had, and one line on stderr says which.
TEST_F(StoreFile, ALockHeldByAStuckProcessIsGivenUpAfterTheWait) {
  const std::string path = prefix() + "/.lock";
  LockHolder stuck(path);
  ASSERT_TRUE(stuck.held());
  StderrCapture errors;
  auto start = std::chrono::steady_clock::now();
  os2::storage::FileLock lock(path, std::chrono::milliseconds(300));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(lock.held());
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(5));
  std::string said = errors.text();
  EXPECT_EQ(said, "PM: gave up waiting for " + path + ", held by another process for 0.3 s\n");
}

// Runs `hold` in a child process, which calls its argument once it holds
// the lock; returns once it does, with the child's pid (-1 when it failed).
pid_t startHolder(const std::function<void(const std::function<bool()>& holding)>& hold) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    hold([&] { return write(ready[1], "y", 1) == 1; });
    _exit(0);
  }
  close(ready[1]);
  char yes = 0;
  bool held = child > 0 && read(ready[0], &yes, 1) == 1;
  close(ready[0]);
  return held ? child : -1;
}

// A waiter with a bound of `wait` gets the lock that `holder` keeps for
// longer, after `atLeast`.
void expectWaitedForUntilReleased(const std::string& path, pid_t holder, std::chrono::milliseconds wait,
                                  std::chrono::milliseconds atLeast) {
  ASSERT_GT(holder, 0);
  auto start = std::chrono::steady_clock::now();
  os2::storage::FileLock lock(path, wait);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(lock.held());
  EXPECT_GE(waited, atLeast);
  waitpid(holder, nullptr, 0);
}

// Many processes taking the lock in turn hold it longer than the wait in
// all; each holds it briefly. A process waiting its turn gets it.
TEST_F(StoreFile, ALockPassedFromProcessToProcessIsWaitedForUntilItsTurn) {
  const std::string path = prefix() + "/.lock";
  pid_t holder = startHolder([&](const std::function<bool()>& holding) {
    // One child plays the queue: it keeps the lock for 2.5 s, four times
    // the wait, while naming a new holder every 100 ms, as processes taking
    // it in turn would; the last of them gives it up as soon as it is named.
    // (The wait is long against the turns so that a child kept off the CPU
    // for a while under load is still taken for a queue that moves.)
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || !holding()) _exit(1);
    for (int turn = 0; turn < 25; ++turn) {
      usleep(100000);
      std::string name = std::to_string(100000 + turn) + " 1\n";
      if (ftruncate(fd, 0) != 0 || pwrite(fd, name.data(), name.size(), 0) < 0) _exit(1);
    }
    flock(fd, LOCK_UN);
  });
  expectWaitedForUntilReleased(path, holder, std::chrono::milliseconds(600), std::chrono::milliseconds(2000));
}

// A holder at work (a process starting up slowly under load) keeps the
// lock longer than the wait: the waiter waits for it rather than give up.
TEST_F(StoreFile, ALockWhoseHolderIsAtWorkIsWaitedFor) {
  const std::string path = prefix() + "/.lock";
  pid_t holder = startHolder([&](const std::function<bool()>& holding) {
    os2::storage::FileLock held(path, std::chrono::milliseconds(0));
    if (!held.held() || !holding()) _exit(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    volatile uint64_t spin = 0;
    while (std::chrono::steady_clock::now() < until) spin = spin + 1;  // busy, using CPU time
  });
  expectWaitedForUntilReleased(path, holder, std::chrono::milliseconds(300), std::chrono::milliseconds(600));
}

}  // namespace
