/*
 * Starts Xvfb as a child process and learns its display number through a pipe, which also tells
 * when the server is up. start blocks until a full line has come, the pipe closes or the time runs
 * out; in the last two cases it stops the child itself. stop signals the process, reaps it with a
 * limited wait and forgets its pid, so calling it again does nothing.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kStartLimitMs = 10000;

// Waits up to `limitMs` for the process to end; true when it did.
bool reap(pid_t pid, int limitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    // An error from waitpid, such as no such child, also counts as ended, since there is nothing
    // left to wait for.
    if (done == pid || done < 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool Xvfb::start(const std::string& screen, std::string* why, const std::vector<std::string>& extra) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *why = "no pipe for Xvfb";
    return false;
  }
  std::vector<std::string> words = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                    screen, "-nolisten",  "tcp", "-noreset"};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay unchanged until execvp.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t test = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // A test that dies without stopping its server (killed, or ended by
    // Xlib's default error handler) takes the server with it.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) _exit(127);
    // The display number comes back on fd 3.
    dup2(ends[1], 3);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    // Exiting closes the child's write end, so start sees end of file when the exec fails and need
    // not wait out the limit.
    _exit(127);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    *why = "cannot fork for Xvfb";
    return false;
  }
  pid_ = pid;
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (number.empty() || number.back() != '\n') {
    // Recomputed for each piece, so all reads together share the one limit.
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{ends[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0) break;
    char buffer[16];
    ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, size_t(got));
  }
  close(ends[0]);
  if (number.empty() || number.back() != '\n') {
    stop(true);
    *why = "Xvfb did not start (is it installed? scripts/deps installs it)";
    return false;
  }
  // Dropping the newline turns "99\n" into the display ":99".
  number.pop_back();
  display_ = ":" + number;
  return true;
}

void Xvfb::stop(bool hard) {
  if (pid_ <= 0) return;
  kill(pid_, hard ? SIGKILL : SIGTERM);
  if (!reap(pid_, 5000)) {
    kill(pid_, SIGKILL);
    reap(pid_, 5000);
  }
  pid_ = -1;
}
