/*
 * An atomic counter starts at 1, and a pthread_atfork child handler raises it in each forked
 * child.
 */
#include "hostio/fork_generation.h"

#include <pthread.h>

#include <atomic>

namespace hostio {

namespace {

std::atomic<unsigned> generation{1};
const int forkHandler = pthread_atfork(nullptr, nullptr, [] { generation.fetch_add(1); });

}  // namespace

unsigned forkGeneration() { return generation.load(std::memory_order_relaxed); }

}  // namespace hostio
