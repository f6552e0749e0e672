#include "hostio/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Only a regular file is read, and nothing waits: a FIFO without a writer,
// a directory and a missing file each answer at once, the first two with a
// reason that names the file.
TEST(RegularFile, ReadsOnlyARegularFileAndNeverWaits) {
  char pattern[] = "/tmp/hostio-regular-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/file") << "two\nlines\n";
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  fs::create_directory(dir + "/directory");
  fs::create_symlink("file", dir + "/link");
  struct Case {
    std::string name;
    bool read;
    std::string content, error;
  } cases[] = {
      {"file", true, "two\nlines\n", ""},
      {"link", true, "two\nlines\n", ""},
      {"fifo", false, "", dir + "/fifo is a FIFO, not a regular file"},
      {"directory", false, "", dir + "/directory is a directory, not a regular file"},
      {"missing", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string content = "stale", error = "stale";
    EXPECT_EQ(hostio::readRegularFile(dir + "/" + c.name, &content, &error), c.read) << c.name;
    EXPECT_EQ(content, c.content) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A file of /proc tells no size: it is read whole all the same.
  std::string status;
  ASSERT_TRUE(hostio::readRegularFile("/proc/self/status", &status));
  EXPECT_NE(status.find("\nPid:"), std::string::npos) << status;
  fs::remove_all(dir);
}

}  // namespace
