// Which fork of the program this process is: what a process reads of itself
// once (its thread ids, its identity) it reads again in a forked child,
// without asking the system on every use whether it was forked.
#pragma once

namespace hostio {

// A number that changes in a child at every fork; never 0.
unsigned forkGeneration();

}  // namespace hostio
