#include "hostio/process_identity.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hostio/regular_file.h"

namespace hostio {

namespace {

// Reads the state letter, the CPU ticks and the start time of
// /proc/<pid>/stat; the name field in parentheses may hold blanks, so fields
// count from its closing one.
bool readStat(pid_t pid, char* state, uint64_t* startTime, uint64_t* ticks = nullptr) {
  std::string line;  // read with a descriptor no program started meanwhile inherits
  if (!readRegularFile("/proc/" + std::to_string(pid) + "/stat", &line)) return false;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  uint64_t used = 0;
  // Field 3 is the state, 14 and 15 the user and system time, 22 the start time.
  for (int index = 3; index <= 22 && (fields >> field); ++index) {
    if (index == 3) *state = field.empty() ? '?' : field[0];
    if (index == 14 || index == 15) used += std::strtoull(field.c_str(), nullptr, 10);
    if (index == 22) {
      *startTime = std::strtoull(field.c_str(), nullptr, 10);
      if (ticks) *ticks = used;
      return true;
    }
  }
  return false;
}

}  // namespace

ProcessIdentity selfIdentity() {
  // Read once per process: the start time never changes, and a forked child
  // (a pid of its own) reads its own.
  static std::atomic<pid_t> knownPid{0};
  static std::atomic<uint64_t> knownStart{0};
  ProcessIdentity self{getpid(), 0};
  if (knownPid.load(std::memory_order_acquire) == self.pid) {
    self.startTime = knownStart.load(std::memory_order_relaxed);
    return self;
  }
  char state = 0;
  if (!readStat(self.pid, &state, &self.startTime)) return self;
  knownStart.store(self.startTime, std::memory_order_relaxed);
  knownPid.store(self.pid, std::memory_order_release);
  return self;
}

bool isAlive(const ProcessIdentity& process) {
  if (process.pid <= 0) return false;
  char state = 0;
  uint64_t startTime = 0;
  if (!readStat(process.pid, &state, &startTime)) return false;
  return state != 'Z' && state != 'X' && startTime == process.startTime;
}

uint64_t cpuTicks(const ProcessIdentity& process) {
  char state = 0;
  uint64_t startTime = 0, ticks = 0;
  if (process.pid <= 0 || !readStat(process.pid, &state, &startTime, &ticks)) return 0;
  return startTime == process.startTime ? ticks : 0;
}

}  // namespace hostio
