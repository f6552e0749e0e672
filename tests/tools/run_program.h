// Runs one of the build's programs with a time-out and gives back its exit
// status and everything it wrote to stdout and stderr.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tools::testing {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string output;
};

inline std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line with its stderr joined to its stdout.
inline ProgramRun RunCommand(std::string command) {
  command = "timeout 120 " + command + " 2>&1";
  ProgramRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  int status = pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  std::string command = Quote(std::string(bin ? bin : ".") + "/" + program);
  for (const auto& arg : args) command += " " + Quote(arg);
  return RunCommand(command);
}

}  // namespace tools::testing
