/*
 * Answers the ends of a command line that every tool shares, returning the exit status for the
 * caller to use instead of exiting itself.
 */
#include "hostio/command_line.h"

#include <cstdio>

#ifndef OS2_VERSION
#error "the build passes the project's version as OS2_VERSION"
#endif

namespace hostio {
namespace {

int pointAtHelp(const char* program) {
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return 2;
}

}  // namespace

int endWithCommonOption(int option, const char* program, void (*printUsage)()) {
  if (option == 'h') {
    printUsage();
    return 0;
  }
  if (option == 'V') {
    std::printf("%s (Vandrel for OS/2) %s\n", program, OS2_VERSION);
    return 0;
  }
  // Whatever is neither 'h' nor 'V' counts as refused, such as the '?' getopt_long returns.
  return pointAtHelp(program);
}

int refuseCommandLine(const char* program, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", program, reason);
  return pointAtHelp(program);
}

}  // namespace hostio
