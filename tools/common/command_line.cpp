/*
 * Ends a tool's run for the options and mistakes that tools share: help and the version go to
 * stdout with status 0, while a wrong command line gets a pointer to --help on stderr and status
 * 2.
 */
#include "tools/common/command_line.h"

#include <cstdio>

#ifndef OS2_VERSION
#error "the build passes the project's version as OS2_VERSION"
#endif

namespace tools {
namespace {

int PointAtHelp(const char* program) {
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return 2;
}

}  // namespace

int EndWithCommonOption(int option, const char* program, void (*printUsage)()) {
  if (option == 'h') {
    printUsage();
    return 0;
  }
  if (option == 'V') {
    std::printf("%s (Vandrel for OS/2) %s\n", program, OS2_VERSION);
    return 0;
  }
  return PointAtHelp(program);
}

int RefuseCommandLine(const char* program, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", program, reason);
  return PointAtHelp(program);
}

}  // namespace tools
