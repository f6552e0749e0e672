// Running the installer as a child process with a bounded wait.
#include "e2e/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/unprivileged.h"

namespace {

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// mkstemp fills in the X's and creates the file, which has to exist because the child opens it
// without O_CREAT.
std::string tempFile(const char* stem) {
  std::string path = std::string(P_tmpdir) + "/" + stem + "XXXXXX";
  int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// The program where the user of an unprivileged run can reach it: the build
// may lie in a directory that only its owner can enter (a home directory of
// mode 700). Linked, or else copied, once per test process into a directory
// of its own in the temporary directory, which goes when the process ends.
std::string reachableProgram(const std::string& program) {
  if (geteuid() != 0) return program;  // the run is the test's own user, who reaches the build
  static std::mutex lock;
  static std::map<std::string, std::string>* reachable = new std::map<std::string, std::string>;
  static std::string* dir = nullptr;
  std::lock_guard guard(lock);
  if (auto it = reachable->find(program); it != reachable->end()) return it->second;
  if (!dir) {
    std::string pattern = std::string(P_tmpdir) + "/e2e-programs-XXXXXX";
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0755) != 0) return program;
    dir = new std::string(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*dir, ignored);
    });
  }
  const std::string there = *dir + "/" + std::filesystem::path(program).filename().string();
  std::error_code error;
  if (link(program.c_str(), there.c_str()) != 0) {
    std::filesystem::copy_file(program, there, error);
    if (error || chmod(there.c_str(), 0755) != 0) return program;
  }
  return (*reachable)[program] = there;
}

}  // namespace

std::string toolPath(const std::string& name) {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/" + name;
}

std::string installerPath() { return toolPath("install"); }

StartedInstaller startInstaller(const InstallerOptions& options) {
  StartedInstaller started;
  started.transcriptPath = tempFile("e2e-transcript-");
  started.errorsPath = tempFile("e2e-errors-");
  started.scriptPath = tempFile("e2e-script-");
  std::ofstream(started.scriptPath) << options.script;
  if (options.unprivileged) {
    for (const std::string* path : {&started.transcriptPath, &started.errorsPath, &started.scriptPath})
      handOverToUnprivileged(*path);
  }

  std::vector<std::string> args = options.wrapper;
  const std::string program = options.program.empty() ? installerPath() : options.program;
  args.push_back(options.unprivileged ? reachableProgram(program) : program);
  args.insert(args.end(), options.args.begin(), options.args.end());
  const std::string executable = args.front();
  // The environment and arguments are made before the fork: the child only
  // calls what is safe there.
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; entry++) {
    std::string pair = *entry;
    if (pair.rfind("OS2_DISPLAY=", 0) != 0 && pair.rfind("OS2_SCRIPT=", 0) != 0 &&
        pair.rfind("OS2_TRANSCRIPT=", 0) != 0 && pair.rfind("DISPLAY=", 0) != 0) {
      env.push_back(pair);
    }
  }
  if (options.x11Display.empty()) {
    env.push_back("OS2_DISPLAY=headless");
    env.push_back("OS2_SCRIPT=" + started.scriptPath);
  } else {
    env.push_back("OS2_DISPLAY=x11");
    env.push_back("DISPLAY=" + options.x11Display);
    env.push_back("OS2_TRANSCRIPT=" + started.transcriptPath);
    if (!options.script.empty()) env.push_back("OS2_SCRIPT=" + started.scriptPath);
  }
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& pair : env) envp.push_back(pair.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int out = open(started.transcriptPath.c_str(), O_WRONLY | O_TRUNC);
    int err = open(started.errorsPath.c_str(), O_WRONLY | O_TRUNC);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(options.hostDirectory.c_str()) != 0) _exit(126);
    if (options.unprivileged && !becomeUnprivileged()) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A group of its own: a stopped program in the test's group would be
    // sent SIGHUP by the kernel when another member ended while that group
    // is orphaned (as it is when the test runs in a session of its own).
    setpgid(0, 0);
    if (options.stoppedAtStart) raise(SIGSTOP);
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  started.pid = pid;
  return started;
}

// Looks at the child every 10 ms without blocking, and before checking the deadline, so a child
// that has just ended is not taken for a late one.
InstallerRun finishInstaller(const StartedInstaller& started, int timeLimitSeconds) {
  InstallerRun run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  int wstatus = 0;
  while (started.pid > 0) {
    pid_t done = waitpid(started.pid, &wstatus, WNOHANG);
    if (done == started.pid) {
      if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(started.pid, SIGKILL);
      // SIGKILL cannot be caught and also ends a stopped process, so this wait may block. The run
      // then reports timedOut, signal 9 and status -1.
      waitpid(started.pid, &wstatus, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.transcript = readFile(started.transcriptPath);
  run.errors = readFile(started.errorsPath);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  unlink(started.transcriptPath.c_str());
  unlink(started.errorsPath.c_str());
  unlink(started.scriptPath.c_str());
  return run;
}

InstallerRun stopProgram(const StartedInstaller& started, int timeLimitSeconds) {
  // The check matters: kill with pid -1 would signal every process the user may signal.
  if (started.pid > 0) kill(started.pid, SIGTERM);
  return finishInstaller(started, timeLimitSeconds);
}

InstallerRun runInstaller(const InstallerOptions& options) {
  return finishInstaller(startInstaller(options), options.timeLimitSeconds);
}

// Rereads the whole file each time, so text written in several pieces is still found, and a file
// that does not exist yet just means more waiting.
bool waitForText(const std::string& path, const std::string& text, int timeLimitSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
