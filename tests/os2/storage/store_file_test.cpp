// Replacing a store file whole, under a lock a stuck process cannot hold forever.
#include "os2/storage/store_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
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

}  // namespace
