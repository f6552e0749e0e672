// What the tools' command lines have in common: the version line, and the
// messages for a wrong command line.
#pragma once

namespace tools {

// "lzss (Vandrel for OS/2) 1.0.0" on stdout.
void PrintVersion(const char* program);

// After getopt_long has named an option it did not take on stderr (it does,
// under argv[0], which the tools set to their own name): the pointer to
// --help. Gives the exit status for a wrong command line, 2.
int RefuseOption(const char* program);

// A wrong command line that getopt_long took: the reason, then the pointer to --help. Returns 2.
int RefuseCommandLine(const char* program, const char* reason);

}  // namespace tools
