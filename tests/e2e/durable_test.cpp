// "Completed successfully" means on the disk: everything the installation
// wrote (files, directories, the desktop's store) is flushed before the
// success is shown.
#include <gtest/gtest.h>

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

// What the flush does on the host, seen by strace: after the last file and
// the store are put in place, the file system holding them is synced, and
// only then is the box shown (written to the transcript).
TEST_F(Durable, TheFileSystemOfTheInstallationIsSyncedBeforeTheBoxShows) {
  if (std::system("strace -f -o /dev/null true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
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
                     "trace=syncfs,linkat,rename,renameat,renameat2,write",
                     "-o",
                     log};
  InstallerRun run = runInstaller(options);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> calls = linesOf(readHost(log));
  const long lastFile = findLast(calls, hostC("VNDRL/SUB/PART.DAT"));
  const long store = findLast(calls, "objects.ini");
  const long box = find(calls, "completed successfully");
  ASSERT_GE(lastFile, 0) << readHost(log);
  ASSERT_GE(store, 0) << readHost(log);
  ASSERT_GE(box, 0) << readHost(log);
  // The line where a syncfs returned 0: its own, or its "resumed" line when another thread's call came
  // between.
  long synced = -1;
  for (long at = store; (at = find(calls, "syncfs", size_t(at + 1))) >= 0 && at < box;)
    if (contains(calls[size_t(at)], ") = 0")) synced = at;
  EXPECT_GT(synced, lastFile) << readHost(log);
  EXPECT_GT(synced, store) << readHost(log);
}

}  // namespace
