// A process as the platform knows it: its pid and its start time, so that
// an entry left by a dead process is not taken for a new process that was
// given the same pid.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace hostio {

struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t startTime = 0;  // clock ticks after boot, from /proc

  bool operator==(const ProcessIdentity&) const = default;
};

ProcessIdentity selfIdentity();

// True while that very process runs: the pid exists, is not a zombie, and
// started at the recorded time.
bool isAlive(const ProcessIdentity& process);

// The CPU time that process has used so far (user and system, in clock
// ticks); 0 once it is gone. A process that holds something and uses no CPU
// is waiting or stuck; one whose ticks grow is at work.
uint64_t cpuTicks(const ProcessIdentity& process);

}  // namespace hostio
