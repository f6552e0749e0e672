// "Completed successfully" means on the disk: everything the installation
// wrote (files, directories, the desktop's store) is flushed before the
// success is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first line at or after `from` holding `part`, or -1.
long find(const std::vector<std::string>& lines, const std::string& part, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(part) != std::string::npos) return long(i);
  return -1;
}

long findLast(const std::vector<std::string>& lines, const std::string& part) {
  for (size_t i = lines.size(); i-- > 0;)
    if (lines[i].find(part) != std::string::npos) return long(i);
  return -1;
}

class Durable : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    medium_.put("README", "read me\r\n");
    ASSERT_TRUE(medium_.putCompressed("DATA.BI_", sampleText(50, "DATA")));
    medium_.put("SUB/PART.DAT", "part");
    medium_.script("[BASE]\nREADME=\nDATA.BIN=DATA.BI_\n[SUB]\nPART.DAT=SUB\\PART.DAT\n");
  }
  void TearDown() override {
    unsetenv("OS2_DEBUG");
    InstallerTest::TearDown();
  }
};

// The platform calls in order: every file, then the flush, then the desktop
// objects and a flush of them, then the success box.
TEST_F(Durable, TheFlushComesBeforeTheSuccessBox) {
  setenv("OS2_DEBUG", "dos,pm,wp", 1);
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> trace = linesOf(run.errors);
  const long lastFile = findLast(trace, "DosCopy(\"D:\\SUB\\PART.DAT\"");
  const long firstFlush = find(trace, "DosResetBuffer(65535) = 0");
  const long lastObject = findLast(trace, "WinCreateObject(");
  const long secondFlush = find(trace, "DosResetBuffer(65535) = 0", size_t(firstFlush + 1));
  const long box = find(trace, "completed successfully!\"");
  ASSERT_GE(lastFile, 0) << run.errors;
  ASSERT_GE(lastObject, 0) << run.errors;
  EXPECT_LT(lastFile, firstFlush) << run.errors;
  EXPECT_LT(firstFlush, lastObject) << run.errors;
  EXPECT_LT(lastObject, secondFlush) << run.errors;
  EXPECT_LT(secondFlush, box) << run.errors;
}

// What the flush does on the host, seen by strace, for a few files and for
// more than are flushed one by one: after the last file is put in place, it
// is flushed with its directory (fsync), or the file system holding them
// whole (syncfs); the store is synced and kept as its flushed copy; and only
// then is the box shown (written to the transcript).
struct FlushCase {
  const char* name;
  int extraFiles;
  bool wholeFileSystem;
};

class DurableFlush : public Durable, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(DurableFlush, WhatTheInstallationWroteIsFlushedBeforeTheBoxShows) {
  if (std::system("strace -f -o /dev/null true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  std::string section = "[MANY]\n";
  for (int i = 0; i < GetParam().extraFiles; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    medium_.put(name, name);
    section += name + "=\n";
  }
  medium_.script("[BASE]\nREADME=\nDATA.BIN=DATA.BI_\n[SUB]\nPART.DAT=SUB\\PART.DAT\n" +
                 (GetParam().extraFiles ? section : std::string()));
  const std::string log = prefix() + "/strace.log";
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  options.script = acceptDefaults(kSuccess).text();
  options.wrapper = {"/usr/bin/env",
                     "ASAN_OPTIONS=detect_leaks=0",
                     "strace",
                     "-f",
                     "-y",
                     "-s",
                     "256",
                     "-e",
                     "trace=syncfs,fsync,linkat,rename,renameat,renameat2,write",
                     "-o",
                     log};
  InstallerRun run = runInstaller(options);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> calls = linesOf(readHost(log));
  // The last line that puts something in place under `path` (a flush of it names it too).
  auto lastPlaced = [&](const std::string& path) {
    for (size_t i = calls.size(); i-- > 0;)
      if (contains(calls[i], path) && !contains(calls[i], " fsync(")) return long(i);
    return -1L;
  };
  const long lastFile = lastPlaced(hostC("VNDRL/SUB/PART.DAT"));
  const long store = lastPlaced("/objects.ini\")");
  const long box = find(calls, "completed successfully");
  ASSERT_GE(lastFile, 0) << readHost(log);
  ASSERT_GE(store, 0) << readHost(log);
  ASSERT_GE(box, 0) << readHost(log);
  // Whether the call on line `at` returned 0: on its line, or on its
  // "resumed" line when another thread's call came between (strace pads
  // the result to a column).
  auto returnedZero = [](const std::string& line) {
    const size_t result = line.rfind(" = ");
    return result != std::string::npos && line.compare(result, 4, " = 0") == 0 &&
           (line.size() == result + 4 || line[result + 4] == ' ');
  };
  auto succeeded = [&](size_t at) {
    if (!contains(calls[at], "<unfinished ...>")) return returnedZero(calls[at]);
    const std::string pid = calls[at].substr(0, calls[at].find(' ') + 1);
    for (size_t next = at + 1; next < calls.size(); ++next)
      if (calls[next].rfind(pid, 0) == 0 && contains(calls[next], "resumed>"))
        return returnedZero(calls[next]);
    return false;
  };
  // The last line before the box with a call on `what` that returned 0, or -1.
  auto lastDone = [&](const std::string& what) {
    long done = -1;
    for (long at = -1; (at = find(calls, what, size_t(at + 1))) >= 0 && at < box;)
      if (succeeded(size_t(at))) done = at;
    return done;
  };
  // The same for a call on the file or directory at `path` (strace names it
  // by its descriptor), whole or left unfinished while another thread's came.
  auto lastFlushed = [&](const std::string& path) {
    return std::max(lastDone("<" + path + ">)"), lastDone("<" + path + "> <unfinished"));
  };
  const std::string subdirectory = hostC("VNDRL/SUB"), desktop = prefix() + "/desktop";
  if (GetParam().wholeFileSystem) {
    EXPECT_GT(lastDone("syncfs("), lastFile) << readHost(log);
  } else {
    EXPECT_LT(lastDone("syncfs("), 0) << "a few files are flushed one by one\n" << readHost(log);
    for (const std::string& flushed : {subdirectory + "/PART.DAT", subdirectory})
      EXPECT_GT(lastFlushed(flushed), lastFile) << flushed << "\n" << readHost(log);
  }
  // The store, put in place unsynced, is synced, kept as the flushed copy
  // that a reader falls back on, and their directory flushed.
  const long storeSynced = lastFlushed(desktop + "/objects.ini");
  long copied = -1;
  for (long at = storeSynced; at >= 0 && (at = find(calls, "objects.ini.flushed\")", size_t(at + 1))) >= 0;)
    if (at < box && succeeded(size_t(at))) copied = at;
  EXPECT_GT(storeSynced, store) << readHost(log);
  EXPECT_GT(copied, storeSynced) << readHost(log);
  EXPECT_GT(lastFlushed(desktop), copied) << readHost(log);
  EXPECT_EQ(readHost(desktop + "/objects.ini.flushed"), readHost(desktop + "/objects.ini"));
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, DurableFlush,
                         ::testing::Values(FlushCase{"AFewFilesOneByOne", 0, false},
                                           FlushCase{"ManyFilesTheFileSystemWhole", 40, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
