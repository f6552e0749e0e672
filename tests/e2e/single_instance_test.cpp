// Many copies started at once in one prefix: exactly one installs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "e2e/fixture.h"
#include "os2/wp.h"

namespace {

class SingleInstance : public InstallerTest {
 protected:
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
    // The copy that installs waits, before its first answer, for a folder
    // that the test puts on the desktop once the other nine have ended: they
    // all look at the task list while its entry is there, however slowly
    // they start under load, and a copy that wrongly installs as well waits
    // with it (and the round fails after the deadline below).
    const std::string goOn = "Go on " + std::to_string(round);
    // Its wait outlasts the test's for the nine, so a slow round under load
    // ends with the nine's time in the failure, not with this wait's.
    UserScript script;
    script.timeout(120).open(goOn).timeout(60).waitWindow(goOn).close().waitGone();
    acceptDefaults(script, kSuccess);
    // All held at their start, then let go together.
    std::vector<StartedInstaller> started;
    for (int i = 0; i < kCopies; ++i) {
      InstallerOptions options{medium_.host(), {}, script.text(), 90};
      options.stoppedAtStart = true;
      started.push_back(startInstaller(options));
      siginfo_t info = {};  // stopped, or gone (which the checks below report)
      waitid(P_PID, started.back().pid, &info, WSTOPPED | WEXITED | WNOWAIT);
      if (info.si_code == CLD_STOPPED) waitid(P_PID, started.back().pid, &info, WSTOPPED);
    }
    for (const StartedInstaller& copy : started) kill(copy.pid, SIGCONT);
    const auto letGo = std::chrono::steady_clock::now();
    const auto deadline = letGo + std::chrono::seconds(60);
    int exited = 0;
    for (;;) {
      exited = 0;
      for (const StartedInstaller& copy : started) exited += hasExited(copy) ? 1 : 0;
      if (exited >= kCopies - 1 || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SCOPED_TRACE(
        std::to_string(exited) + " copies ended within " +
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - letGo).count()) +
        " s");
    const std::string id = "OBJECTID=<GO_ON_" + std::to_string(round) + ">";
    EXPECT_NE(WinCreateObject("WPFolder", goOn.c_str(), id.c_str(), "<WP_DESKTOP>", CO_FAILIFEXISTS),
              NULLHANDLE);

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
