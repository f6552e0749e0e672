// What the tools' command lines have in common: --help, --version, and the
// messages for a wrong command line.
#pragma once

namespace hostio {

// The options every tool takes, -h (--help) and -V (--version), and what
// getopt_long refused (it names the option on stderr under argv[0], which the
// tools set to their own name): prints the usage, "lzss (Vandrel for OS/2)
// 1.0.0" or the pointer to --help, and gives the exit status (0, or 2 for a
// wrong command line).
int endWithCommonOption(int option, const char* program, void (*printUsage)());

// A wrong command line that getopt_long took: the reason, then the pointer to --help. Returns 2.
int refuseCommandLine(const char* program, const char* reason);

}  // namespace hostio
