/*
 * Gives each test a fresh directory tree, aims the environment at it and puts the variables back
 * afterwards. SetUp saves the old values before it overwrites them, and TearDown restores from
 * those. A change of the environment or the drive map is followed by resetPlatform, after which
 * SetUp and writeDriveMap set the current directory again. An exit handler covers processes that
 * end before TearDown.
 */
#include "support/temp_prefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os2/dos.h"
#include "os2/dos/platform.h"

namespace {

// A process that exits inside a test (a death test's child, say) skips
// TearDown; this removes its prefix at exit all the same. Only the process
// that made the prefix removes it: a forked child shares its parent's.
std::string activePrefix;
pid_t activeOwner = 0;

void removeActivePrefix() {
  if (activePrefix.empty() || getpid() != activeOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(activePrefix, ignored);
}

}  // namespace

void TempPrefix::SetUp() {
  const char* old = getenv("OS2_PREFIX");
  // Tells an unset variable from an empty one, so TearDown knows whether to unset it or set it.
  hadPrefix_ = old != nullptr;
  savedPrefix_ = old ? old : "";
  char pattern[] = "/tmp/os2-prefix-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  prefix_ = pattern;
  // The static registers the handler once per process; it reads activePrefix only at exit, so it
  // serves later tests too.
  static bool registered = atexit(removeActivePrefix) == 0;
  (void)registered;
  activePrefix = prefix_;
  activeOwner = getpid();
  setenv("OS2_PREFIX", prefix_.c_str(), 1);
  // The programs keep a user's caches (the fonts found) here, not in the home directory.
  const char* cache = getenv("XDG_CACHE_HOME");
  hadCache_ = cache != nullptr;
  savedCache_ = cache ? cache : "";
  setenv("XDG_CACHE_HOME", (prefix_ + "/host-cache").c_str(), 1);
  ASSERT_EQ(mkdir(hostC().c_str(), 0755), 0);
  os2::dos::resetPlatform();
  setCurrentDir("\\");
}

void TempPrefix::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(prefix_, ignored);
  // With an empty name the exit handler has nothing left to remove.
  activePrefix.clear();
  if (hadPrefix_) {
    setenv("OS2_PREFIX", savedPrefix_.c_str(), 1);
  } else {
    unsetenv("OS2_PREFIX");
  }
  if (hadCache_) {
    setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
  os2::dos::resetPlatform();
}

std::string TempPrefix::hostC(const std::string& relative) const {
  return prefix_ + "/drive_c" + (relative.empty() ? "" : "/" + relative);
}

void TempPrefix::writeDriveMap(const std::string& lines) {
  writeHostFile(prefix_ + "/drives", lines);
  os2::dos::resetPlatform();
  setCurrentDir("\\");
}

void TempPrefix::setCurrentDir(const std::string& os2Dir) {
  std::string host = hostC();
  // "\A\B" becomes drive_c/A/B under the prefix.
  for (char c : os2Dir) host += c == '\\' ? '/' : c;
  std::error_code ignored;
  std::filesystem::create_directories(host, ignored);
  // Disk numbers count from 1 for A:, so 3 is C:.
  ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir(("C:" + os2Dir).c_str()), NO_ERROR);
}

void TempPrefix::writeHostFile(const std::string& hostPath, const std::string& content) {
  std::ofstream out(hostPath, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << hostPath;
}

std::string TempPrefix::readHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempPrefix::hostExists(const std::string& hostPath) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(hostPath.c_str(), &info) == 0;
}

std::vector<std::string> TempPrefix::hostListing(const std::string& hostDir) {
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened yields no entries, so the result is then empty and nothing
  // is thrown.
  for (const auto& entry : std::filesystem::directory_iterator(hostDir, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
