#include "tools/common/command_line.h"

#include <cstdio>

#ifndef OS2_VERSION
#error "the build passes the project's version as OS2_VERSION"
#endif

namespace tools {

void PrintVersion(const char* program) { std::printf("%s (Vandrel for OS/2) %s\n", program, OS2_VERSION); }

int RefuseOption(const char* program) {
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return 2;
}

int RefuseCommandLine(const char* program, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", program, reason);
  return RefuseOption(program);
}

}  // namespace tools
