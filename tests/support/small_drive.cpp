#include "support/small_drive.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os2/dos/platform.h"

namespace {

constexpr int kSkipStatus = 77;

[[noreturn]] void finish(int pipeFd, int status, const std::string& message) {
  ssize_t ignored = write(pipeFd, message.data(), message.size());
  (void)ignored;
  _exit(status);
}

[[noreturn]] void runChild(int pipeFd, char letter, unsigned sizeKib, const std::string& dir,
                           const std::function<std::string(const std::string&)>& body) {
  if (unshare(CLONE_NEWNS) != 0)
    finish(pipeFd, kSkipStatus, std::string("no private mount namespace here: ") + strerror(errno));
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    finish(pipeFd, kSkipStatus, std::string("cannot make mounts private: ") + strerror(errno));
  std::string options = "size=" + std::to_string(sizeKib) + "k";
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    finish(pipeFd, kSkipStatus, std::string("cannot mount a tmpfs: ") + strerror(errno));
  os2::dos::mapDrive(letter, dir);
  std::string failure = body(dir);
  finish(pipeFd, failure.empty() ? 0 : 1, failure);
}

}  // namespace

bool remountReadOnly(const std::string& dir) {
  return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

IsolatedResult runOnSmallDrive(char letter, unsigned sizeKib,
                               const std::function<std::string(const std::string&)>& body,
                               int timeoutSeconds) {
  char pattern[] = "/tmp/os2-drive-XXXXXX";
  if (!mkdtemp(pattern)) return {IsolatedResult::kFailed, "cannot make a mount point"};
  std::string dir = pattern;
  int fds[2];
  if (pipe(fds) != 0) return {IsolatedResult::kFailed, "no pipe"};
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return {IsolatedResult::kFailed, "fork failed"};
  if (child == 0) {
    close(fds[0]);
    runChild(fds[1], letter, sizeKib, dir, body);
  }
  close(fds[1]);

  std::string message;
  bool timedOut = false;
  pollfd readable{fds[0], POLLIN, 0};
  for (;;) {
    int ready = poll(&readable, 1, timeoutSeconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    char buffer[512];
    ssize_t count = read(fds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    message.append(buffer, size_t(count));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  rmdir(dir.c_str());

  if (timedOut) return {IsolatedResult::kFailed, "timed out after " + std::to_string(timeoutSeconds) + " s"};
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipStatus) return {IsolatedResult::kSkipped, message};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {IsolatedResult::kPassed, message};
  if (WIFSIGNALED(status)) message += " (child died of signal " + std::to_string(WTERMSIG(status)) + ")";
  return {IsolatedResult::kFailed, message.empty() ? "failed" : message};
}
