// Many copies started at once in one prefix: exactly one installs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "e2e/fixture.h"

namespace {

class SingleInstance : public InstallerTest {
 protected:
  // The pid of the copy that owns a task-list entry (it listens on
  // "<pid>-<start time>.sock" beside it), waiting up to 60 s; -1 without one.
  pid_t entryOwner(const std::vector<StartedInstaller>& copies) {
    const std::filesystem::path store = prefix() + "/run/tasklist";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pid_t owner = -1;
      bool entry = false;
      std::error_code error;
      for (const auto& file : std::filesystem::directory_iterator(store, error)) {
        const std::string name = file.path().filename();
        pid_t pid = pid_t(std::atol(name.c_str()));
        bool ours = std::any_of(copies.begin(), copies.end(), [pid](const auto& copy) { return copy.pid == pid; });
        if (name.ends_with(".sock") && ours) owner = pid;
        if (name.ends_with(".entry")) entry = true;
      }
      if (owner > 0 && entry) return owner;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  // Whether no process holds the claim over the task list.
  bool claimIsFree() {
    int fd = open((prefix() + "/run/tasklist/.claim").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);  // and the lock with it
    return free;
  }

  // Stops the process at a moment when it does not hold the claim (it
  // releases the claim just after it writes its entry).
  void stopOutsideTheClaim(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      kill(pid, SIGSTOP);
      siginfo_t info = {};
      waitid(P_PID, pid, &info, WSTOPPED | WEXITED | WNOWAIT);
      if (claimIsFree() || std::chrono::steady_clock::now() > deadline) return;
      kill(pid, SIGCONT);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  static bool hasExited(const StartedInstaller& copy) {
    siginfo_t info = {};
    return waitid(P_PID, copy.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == copy.pid;
  }
};

TEST_F(SingleInstance, OfTenStartedTogetherExactlyOneInstalls) {
  medium_.put("README", "read me");
  medium_.script("[BASE]\nREADME=\n");
  constexpr int kCopies = 10;
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(installed(""));
    std::filesystem::remove_all(prefix() + "/run/tasklist");  // the last round's copies have all ended
    // All held at their start, then let go together: none can be through
    // its installation before the last has started.
    std::vector<StartedInstaller> started;
    for (int i = 0; i < kCopies; ++i) {
      InstallerOptions options{medium_.host(), {}, acceptDefaults(kSuccess).text(), 90};
      options.stoppedAtStart = true;
      started.push_back(startInstaller(options));
      siginfo_t info = {};  // stopped, or gone (which the checks below report)
      waitid(P_PID, started.back().pid, &info, WSTOPPED | WEXITED | WNOWAIT);
      if (info.si_code == CLD_STOPPED) waitid(P_PID, started.back().pid, &info, WSTOPPED);
    }
    for (const StartedInstaller& copy : started) kill(copy.pid, SIGCONT);
    // The copy that made the entry is held stopped as soon as it is seen
    // (long before it has been through its dialogs), its entry with it,
    // however long the others take to look and go under load. Their
    // requests to come forward wait in its socket's queue meanwhile.
    pid_t owner = entryOwner(started);
    EXPECT_GT(owner, 0) << "no copy made a task-list entry";
    if (owner > 0) stopOutsideTheClaim(owner);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      int exited = 0;
      for (const StartedInstaller& copy : started) exited += hasExited(copy) ? 1 : 0;
      if (exited >= kCopies - 1 || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (owner > 0) kill(owner, SIGCONT);

    int installations = 0;
    std::string everyCopy;  // for the message when more than one installed
    for (const StartedInstaller& copy : started) {
      InstallerRun run = finishInstaller(copy, 90);
      everyCopy += "copy " + std::to_string(copy.pid) + ": status " + std::to_string(run.status) + "\n" +
                   run.transcript + run.errors;
      EXPECT_EQ(run.status, 0) << "signal " << run.signal << "\n" << run.transcript << run.errors;
      if (contains(run.transcript, kSuccess)) {
        installations++;
      } else {
        // A copy that found the other shows nothing at all.
        EXPECT_FALSE(contains(run.transcript, "shown")) << run.transcript;
      }
    }
    EXPECT_EQ(installations, 1) << everyCopy;
    EXPECT_EQ(readHostFile(installed("README")), "read me");
  }
}

}  // namespace
