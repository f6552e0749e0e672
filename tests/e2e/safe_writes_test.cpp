// What the installer writes goes only where it belongs and is never left
// half-written: links at a target, the debug log, kills, full disks and
// directories where a file goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

constexpr uint64_t kLarge = 256ull << 20;

// A compressed stream of `count` bytes 'k': one literal, then matches of 18
// bytes from the byte just written, then the end token; written directly,
// since compressing 256 MiB would take longer than the test.
bool writeCompressedRun(const std::string& path, uint64_t count) {
  std::ofstream out(path, std::ios::binary);
  uint64_t bits = 0;
  int used = 0;
  std::string buffer;
  auto put = [&](uint32_t value, int width) {
    bits = (bits << width) | value;
    used += width;
    while (used >= 8) {
      buffer += static_cast<char>(bits >> (used - 8));
      used -= 8;
    }
    if (buffer.size() >= (1u << 20)) {
      out << buffer;
      buffer.clear();
    }
  };
  put(0x100 | 'k', 9);
  for (uint64_t done = 1; done + 18 <= count; done += 18) put((1u << 4) | 15u, 19);
  put(0, 15);
  if (used > 0) put(0, 8 - used);
  out << buffer;
  return static_cast<bool>(out);
}

// The answers of a run into an installation directory that already exists.
UserScript intoExisting(const std::string& directory, const std::string& finalMessage) {
  UserScript script;
  script.waitWindow("Select Installation Directory").type(1280, directory).press(1);
  script.waitMessage(finalMessage).reply("ok");
  return script;
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string asOs2Path(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// Waits until the process has a new file of at least `bytes` open in
// `hostDir`: one without a name yet, or under a temporary one.
bool waitForNewFile(int pid, const std::string& hostDir, uintmax_t bytes, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
      std::error_code ignored;
      std::string file = std::filesystem::read_symlink(entry.path(), ignored).string();
      bool isNew = file.rfind(hostDir + "/", 0) == 0 && (file.find(" (deleted)") != std::string::npos ||
                                                         file.find("/.~tmp-") != std::string::npos);
      if (isNew && std::filesystem::file_size(entry.path(), ignored) >= bytes && !ignored) return true;
    }
    if (error) return false;  // the process has ended
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

class SafeWrites : public InstallerTest {
 protected:
  // Kills the installer by pid once it writes the large file into C:\VNDRL,
  // then checks that nothing of it is left and that a second run installs it.
  void killDuringLargeFile(const std::string& script, const std::string& name) {
    medium_.script(script);
    std::filesystem::create_directories(installed(""));
    StartedInstaller started =
        startInstaller({medium_.host(), {}, intoExisting("C:\\VNDRL", kSuccess).text(), 120});
    bool writing = waitForNewFile(started.pid, hostC("VNDRL"), 16u << 20, 60);
    kill(started.pid, SIGKILL);
    InstallerRun killed = finishInstaller(started, 30);
    ASSERT_TRUE(writing) << "the large file was never seen being written\n"
                         << killed.transcript << killed.errors;
    EXPECT_FALSE(contains(killed.transcript, kSuccess)) << killed.transcript;
    EXPECT_EQ(hostListing(installed("")), std::vector<std::string>{}) << "nothing half-written, no temporary";

    InstallerRun again = runScript(intoExisting("C:\\VNDRL", kSuccess));
    EXPECT_EQ(again.status, 0) << again.transcript << again.errors;
    EXPECT_EQ(hostListing(installed("")), std::vector<std::string>{name});
    std::error_code error;
    EXPECT_GE(std::filesystem::file_size(installed(name), error), kLarge - 18);
  }
};

// A link in the target directory, on C: and on Z:, is replaced by the
// installed file, copied or expanded; what it points to stays as it was.
TEST_F(SafeWrites, LinksAtTargetsAreReplacedNotWrittenThrough) {
  medium_.put("README", "the real readme");
  ASSERT_TRUE(medium_.putCompressed("DATA.BI_", sampleText(200, "DATA")));
  medium_.script("[BASE]\nREADME=\nDATA.BIN=DATA.BI_\n");
  const std::string outside = prefix() + "/outside";
  std::filesystem::create_directories(outside);
  struct Place {
    std::string os2Dir, hostDir, victim;
  } places[] = {
      {"C:\\VNDRL", installed(""), hostC("CONFIG.SYS")},
      {asOs2Path(outside + "/vndrl"), outside + "/vndrl", outside + "/profile"},
  };
  for (const Place& place : places) {
    writeHostFile(place.victim, "keep me");
    std::filesystem::create_directories(place.hostDir);
    for (const char* name : {"README", "DATA.BIN"}) {
      std::filesystem::remove(place.hostDir + "/" + name);
      std::filesystem::create_symlink(std::filesystem::relative(place.victim, place.hostDir),
                                      place.hostDir + "/" + name);
    }
    InstallerRun run = runScript(intoExisting(place.os2Dir, kSuccess));
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_EQ(readHostFile(place.victim), "keep me") << place.os2Dir;
    EXPECT_TRUE(isRegularFile(place.hostDir + "/README")) << place.os2Dir;
    EXPECT_TRUE(isRegularFile(place.hostDir + "/DATA.BIN")) << place.os2Dir;
    EXPECT_EQ(readHostFile(place.hostDir + "/README"), "the real readme");
    EXPECT_EQ(readHostFile(place.hostDir + "/DATA.BIN"), sampleText(200, "DATA"));
    EXPECT_EQ(hostListing(place.hostDir), (std::vector<std::string>{"DATA.BIN", "README"}));
  }
}

// setup.log as a link on the medium: to a file of the medium's drive, the
// log replaces the link; out of the drive, the records are dropped. Either
// way what the link points to keeps its bytes.
TEST_F(SafeWrites, TheDebugLogNeverFollowsALink) {
  medium_.put("A.DAT", "a");
  medium_.script("[BASE]\nA.DAT=\n");
  const std::string log = medium_.host() + "/setup.log";
  for (const std::string& victim : {medium_.host() + "/A.DAT", prefix() + "/victim"}) {
    const std::string before = victim == prefix() + "/victim" ? "precious" : "a";
    writeHostFile(victim, before);
    std::filesystem::remove(log);
    std::filesystem::create_symlink(victim, log);
    std::filesystem::remove_all(installed(""));
    InstallerRun run = runScript(acceptDefaults(kSuccess), {"/d"});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_EQ(readHostFile(victim), before);
    if (victim == medium_.host() + "/A.DAT") {
      EXPECT_TRUE(isRegularFile(log));
      EXPECT_TRUE(contains(setupLog(), "Installaion - Version 1.0")) << setupLog();
    }
  }
}

// An older setup.log is emptied and written in place, as OS/2's fopen "w"
// does: the same file, its permissions kept. A read-only one (no write
// permission for anyone) is refused as OS/2 refuses it: the records are
// dropped and the old file stays as it was.
TEST_F(SafeWrites, AnOlderDebugLogIsWrittenInPlaceUnlessItIsReadOnly) {
  medium_.put("A.DAT", "a");
  medium_.script("[BASE]\nA.DAT=\n");
  const std::string log = medium_.host() + "/setup.log";
  struct Case {
    mode_t mode;
    bool written;
  } cases[] = {{0640, true}, {0600, true}, {0444, false}, {0400, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    writeHostFile(log, "an older run's log");
    ASSERT_EQ(chmod(log.c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    std::filesystem::remove_all(installed(""));
    InstallerRun run = runScript(acceptDefaults(kSuccess), {"/d"});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    struct stat after;
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << std::oct << c.mode;
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    if (c.written) {
      EXPECT_TRUE(contains(setupLog(), "Installaion - Version 1.0")) << setupLog();
    } else {
      EXPECT_EQ(setupLog(), "an older run's log");
    }
  }
}

TEST_F(SafeWrites, AKilledExpansionLeavesNothingAndTheNextRunInstallsIt) {
  ASSERT_TRUE(writeCompressedRun(medium_.host() + "/BIG.DA_", kLarge));
  killDuringLargeFile("[BASE]\nBIG.DAT=BIG.DA_\n", "BIG.DAT");
}

TEST_F(SafeWrites, AKilledCopyLeavesNothingAndTheNextRunInstallsIt) {
  {
    std::ofstream out(medium_.host() + "/BIG.BIN", std::ios::binary);
    std::string block(1 << 20, 'c');
    for (uint64_t done = 0; done < kLarge; done += block.size()) out << block;
  }
  killDuringLargeFile("[BASE]\nBIG.BIN=\n", "BIG.BIN");
}

// A full drive: the failed expansion gives back every block it took.
TEST_F(SafeWrites, AFullDiskGetsItsSpaceBack) {
  ASSERT_TRUE(medium_.putCompressed("BIG.DA_", sampleText(20000, "BIG")));  // about 700 KiB expanded
  medium_.script("[BASE]\nBIG.DAT=BIG.DA_\n");
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [&](const std::string& hostDir) -> std::string {
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    std::filesystem::create_directories(hostDir + "/VNDRL");
    struct statvfs before, after;
    if (statvfs(hostDir.c_str(), &before) != 0) return "no statvfs";
    UserScript script = intoExisting("T:\\VNDRL", "Error 112 installing Vandrel for OS/2");
    script.waitMessage(kFailure).reply("ok");
    InstallerRun run = runInstaller({mediumDir, {}, script.text(), 90});
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    if (statvfs(hostDir.c_str(), &after) != 0) return "no statvfs";
    if (after.f_bfree != before.f_bfree)
      return "free blocks " + std::to_string(before.f_bfree) + " before, " + std::to_string(after.f_bfree) +
             " after";
    return hostListing(hostDir + "/VNDRL").empty() ? "" : "something was left in T:\\VNDRL";
  }));
}

// A directory where a copied file goes fails that file with error 5 and stays empty.
TEST_F(SafeWrites, ADirectoryWhereAFileGoesFailsThatFile) {
  medium_.put("DATA/NOISE.BIN", "noise");
  medium_.script("[DATA]\nNOISE.BIN=DATA\\NOISE.BIN\n");
  std::filesystem::create_directories(installed("DATA/NOISE.BIN"));
  InstallerRun run = runScript(
      intoExisting("C:\\VNDRL", "Error 5 installing Vandrel for OS/2").waitMessage(kFailure).reply("ok"));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(hostListing(installed("DATA/NOISE.BIN")), std::vector<std::string>{});
}

}  // namespace
