// What the installer asks of the file system for each file it installs,
// counted by strace over two runs that differ only in the number of files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "e2e/fixture.h"

namespace {

namespace fs = std::filesystem;

// The calls that look up names or read or change what the file system keeps
// about files and directories: everything but moving the bytes and the
// bookkeeping of descriptors (read, write, copy_file_range, close, lseek,
// fcntl, dup), which name nothing.
const std::set<std::string> kMetadataCalls = {
    "stat",       "lstat",     "fstat",      "newfstatat", "statx",    "fstatat64", "readlink",
    "readlinkat", "open",      "openat",     "openat2",    "creat",    "getdents",  "getdents64",
    "access",     "faccessat", "faccessat2", "mkdir",      "mkdirat",  "rename",    "renameat",
    "renameat2",  "link",      "linkat",     "unlink",     "unlinkat", "rmdir",     "symlink",
    "symlinkat",  "utimensat", "utime",      "utimes",     "chmod",    "fchmod",    "fchmodat",
    "chown",      "fchown",    "fchownat",   "lchown",     "statfs",   "fstatfs",   "truncate",
    "ftruncate",  "fsync",     "fdatasync",  "flock",      "getcwd",   "chdir",     "fchdir"};

// strace -c's table: one row per call, "% time seconds usecs/call calls [errors] syscall".
long countMetadataCalls(const std::string& summaryPath) {
  std::ifstream in(summaryPath);
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::vector<std::string> fields;
    for (std::string field; row >> field;) fields.push_back(field);
    if (fields.size() < 5 || !kMetadataCalls.count(fields.back())) continue;
    total += std::atol(fields[3].c_str());
  }
  return total;
}

bool straceWorks() { return std::system("strace -f -c -o /dev/null true >/dev/null 2>&1") == 0; }

class SystemCalls : public InstallerTest {
 protected:
  // A medium of `files` small files, half of them compressed.
  void writeMedium(int files) {
    std::string script = "[SETTINGS]\nRequiredSpace=0\n[BASE]\n";
    for (int i = 0; i < files; i++) {
      std::string name = "F" + std::to_string(1000 + i) + ".DAT";
      std::string bytes = sampleText(40, name);
      if (i % 2 == 0) {
        medium_.put(name, bytes);
        script += name + "=\n";
      } else {
        std::string source = name.substr(0, name.size() - 1) + "_";
        ASSERT_TRUE(medium_.putCompressed(source, bytes));
        script += name + "=" + source + "\n";
      }
    }
    medium_.script(script);
  }

  // Everything a run leaves in the prefix goes, so the next run starts alike.
  void forgetInstallation() {
    for (const auto& entry : fs::directory_iterator(prefix())) {
      std::string name = entry.path().filename();
      if (name != "drives" && name != "medium") fs::remove_all(entry.path());
    }
    fs::create_directories(hostC());
  }

  long metadataCallsOfInstalling(int files) {
    writeMedium(files);
    std::string summary = prefix() + "/strace-" + std::to_string(files);
    InstallerOptions options;
    options.hostDirectory = medium_.host();
    options.script = acceptDefaults(kSuccess).text();
    // The leak checker of a sanitized build cannot run under a tracer.
    options.wrapper = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-c", "-o", summary};
    InstallerRun run = runInstaller(options);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(contains(run.transcript, shown(kSuccess))) << run.transcript;
    long calls = countMetadataCalls(summary);
    lastSummary_ = readHost(summary);
    forgetInstallation();
    return calls;
  }

  std::string lastSummary_;  // strace's table of the last run, for a failure's message
};

TEST_F(SystemCalls, AtMostThirtyMetadataCallsPerInstalledFile) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const int few = 10, many = 110;
  long base = metadataCallsOfInstalling(few);
  long more = metadataCallsOfInstalling(many);
  ASSERT_GT(base, 0) << "strace counted nothing";
  double perFile = double(more - base) / (many - few);
  RecordProperty("metadata_calls_per_file", std::to_string(perFile));
  EXPECT_LE(perFile, 30.0) << base << " calls for " << few << " files, " << more << " for " << many << "\n"
                           << lastSummary_;
}

}  // namespace
