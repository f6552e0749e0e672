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
  std::string errors;  // stderr, when asked for apart; otherwise it is in `output`
};

inline std::string quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string readAll(std::FILE* stream) {
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
  return text;
}

// Runs a shell command line with its stderr joined to its stdout, or, with
// `apart`, in `errors`.
inline ProgramRun runCommand(std::string command, bool apart = false) {
  command = "timeout 120 " + command;
  ProgramRun run;
  std::FILE* errors = apart ? std::tmpfile() : nullptr;
  if (apart && errors == nullptr) return run;
  command += apart ? " 2>&" + std::to_string(fileno(errors)) : " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    run.output = readAll(pipe);
    int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  if (errors != nullptr) {
    std::rewind(errors);
    run.errors = readAll(errors);
    std::fclose(errors);
  }
  return run;
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             bool apart = false) {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  std::string command = quote(std::string(bin ? bin : ".") + "/" + program);
  for (const auto& arg : args) command += " " + quote(arg);
  return runCommand(command, apart);
}

}  // namespace tools::testing
