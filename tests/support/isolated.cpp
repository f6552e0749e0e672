/*
 * Runs a body in a forked child and rebuilds its result in the parent: the message travels through
 * a pipe, the outcome through the exit status. The parent reads until end of file or a timeout,
 * then reaps the child and turns its status into the outcome. A child that dies of a signal counts
 * as failed.
 */
#include "support/isolated.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kSkipStatus = 77;

[[noreturn]] void runChild(int pipeFd, const std::function<IsolatedResult()>& body) {
  IsolatedResult result = body();
  ssize_t ignored = write(pipeFd, result.message.data(), result.message.size());
  (void)ignored;
  // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited from
  // the test process.
  _exit(result.outcome == IsolatedResult::kPassed    ? 0
        : result.outcome == IsolatedResult::kSkipped ? kSkipStatus
                                                     : 1);
}

}  // namespace

IsolatedResult runIsolated(const std::function<IsolatedResult()>& body, int timeoutSeconds) {
  int fds[2];
  if (pipe(fds) != 0) return {IsolatedResult::kFailed, "no pipe"};
  // Empties the stdio buffers first, or the child would inherit pending output and could print it
  // a second time.
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return {IsolatedResult::kFailed, "fork failed"};
  }
  if (child == 0) {
    close(fds[0]);
    runChild(fds[1], body);
  }
  // While the parent kept its own write end open, read would never report end of file.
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

  if (timedOut) return {IsolatedResult::kFailed, "timed out after " + std::to_string(timeoutSeconds) + " s"};
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipStatus) return {IsolatedResult::kSkipped, message};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {IsolatedResult::kPassed, message};
  if (WIFSIGNALED(status)) message += " (child died of signal " + std::to_string(WTERMSIG(status)) + ")";
  return {IsolatedResult::kFailed, message.empty() ? "failed" : message};
}
