// Many copies started at once in one prefix: exactly one installs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "e2e/fixture.h"

namespace {

class SingleInstance : public InstallerTest {
 protected:
  // Holds the desktop store's lock, so that the copy that installs waits at
  // its desktop objects, its task-list entry still there, until the others
  // have looked and gone (bounded by the platform's lock wait of 5 s).
  int HoldDesktopStore() {
    mkdir((prefix() + "/desktop").c_str(), 0700);
    int fd = open((prefix() + "/desktop/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
    return fd;
  }

  static bool Exited(const StartedInstaller& copy) {
    siginfo_t info = {};
    return waitid(P_PID, copy.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == copy.pid;
  }
};

TEST_F(SingleInstance, OfTenStartedTogetherExactlyOneInstalls) {
  medium_.Put("README", "read me");
  medium_.Script("[BASE]\nREADME=\n");
  constexpr int kCopies = 10;
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(Installed(""));
    int lock = HoldDesktopStore();
    std::vector<StartedInstaller> started;
    for (int i = 0; i < kCopies; ++i)
      started.push_back(StartInstaller({medium_.host(), {}, AcceptDefaults(kSuccess).Text(), 90}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (;;) {
      int exited = 0;
      for (const StartedInstaller& copy : started) exited += Exited(copy) ? 1 : 0;
      if (exited >= kCopies - 1 || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(lock);

    int installed = 0;
    for (const StartedInstaller& copy : started) {
      InstallerRun run = FinishInstaller(copy, 90);
      EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
      if (Contains(run.transcript, kSuccess)) {
        installed++;
      } else {
        // A copy that found the other shows nothing at all.
        EXPECT_FALSE(Contains(run.transcript, "shown")) << run.transcript;
      }
    }
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(readHostFile(Installed("README")), "read me");
  }
}

}  // namespace
