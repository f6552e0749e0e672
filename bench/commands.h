// Whole commands timed as a user runs them: fork and exec of the program,
// its input and output as files, the wall time; and their peak memory.
// A comparison runs two commands in turns, several times, and reports the
// ratio of each pair's times by its minimum and median.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/spread.h"

extern char** environ;

namespace bench {

struct CommandRun {
  bool ok = false;  // started and exited with status 0
  double seconds = 0;
};

// A command: the program (looked up in PATH when it has no slash) and its
// arguments; with `input` or `output`, standard input or output is that file.
struct Command {
  std::vector<std::string> argv;
  std::filesystem::path input;
  std::filesystem::path output;
};

inline CommandRun run(const Command& command) {
  CommandRun run;
  std::vector<char*> argv;
  for (const auto& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!command.input.empty())
    posix_spawn_file_actions_addopen(&actions, 0, command.input.c_str(), O_RDONLY, 0);
  if (!command.output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The command's peak resident memory in KiB, or -1. A child of this process
// would report this process's size as its own (the peak survives fork and
// exec), so a small process in between, GNU time, starts the command.
inline long peakKiB(const Command& command, const std::filesystem::path& scratch) {
  Command timed = command;
  timed.argv.insert(timed.argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", scratch.string()});
  if (!run(timed).ok) return -1;
  std::ifstream in(scratch);
  long kib = -1;
  in >> kib;
  return kib;
}

// Runs `ours` and `theirs` in turns `repetitions` times, `prepare` before each
// run (to remove an output, say), and sets the counters: ratio (the median of
// our time over theirs, pair by pair), ratio_min, and each side's median and
// minimum time in ms. False, with the benchmark skipped, when a run failed.
inline bool compareCommands(
    benchmark::State& state, const Command& ours, const Command& theirs, int repetitions,
    const std::function<void()>& prepare = [] {}) {
  std::vector<double> ratios, oursSeconds, theirsSeconds;
  for (int i = 0; i < repetitions; ++i) {
    prepare();
    CommandRun a = run(ours);
    prepare();
    CommandRun b = run(theirs);
    if (!a.ok || !b.ok) {
      state.SkipWithError((std::string(a.ok ? theirs.argv[0] : ours.argv[0]) + " failed").c_str());
      return false;
    }
    ratios.push_back(a.seconds / b.seconds);
    oursSeconds.push_back(a.seconds);
    theirsSeconds.push_back(b.seconds);
  }
  Spread ratio = spreadOf(ratios), a = spreadOf(oursSeconds), b = spreadOf(theirsSeconds);
  state.counters["ratio"] = ratio.median;
  state.counters["ratio_min"] = ratio.min;
  state.counters["ours_ms"] = a.median * 1e3;
  state.counters["ours_min_ms"] = a.min * 1e3;
  state.counters["theirs_ms"] = b.median * 1e3;
  state.counters["theirs_min_ms"] = b.min * 1e3;
  return true;
}

}  // namespace bench
