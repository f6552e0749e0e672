/*
 * Turns the exception in flight into one line on stderr and status 1, for a catch block or for the
 * terminate handler.
 */
#include "hostio/last_resort.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>

namespace hostio {

namespace {

const char* programName = "program";

}  // namespace

int reportUncaught(const char* program) {
  try {
    // Rethrown so that its type picks the message; with no exception being handled this would
    // itself terminate.
    throw;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: internal error: an unknown exception\n", program);
  }
  return 1;
}

void installLastResort(const char* program) {
  // Only the pointer is kept, so the string must last as long as the process.
  programName = program;
  std::set_terminate([] {
    int status = 1;
    if (std::current_exception()) {
      status = reportUncaught(programName);
    } else {
      std::fprintf(stderr, "%s: internal error: terminated\n", programName);
    }
    // Other threads may still be using what exit() would destroy.
    std::fflush(nullptr);
    _exit(status);
  });
}

}  // namespace hostio
