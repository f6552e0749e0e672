// The options every benchmark takes, handled before anything is measured:
//   --help   prints the usage on stdout and exits 0, running nothing
//   --quick  a small run, for smoke tests
// Benchmarks built on Google Benchmark leave its own --benchmark_* flags in
// argv for it; the others refuse any other argument with status 2.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

enum class OtherArguments { kRefuse, kLeaveForGoogleBenchmark };

struct CommandLine {
  bool quick = false;
};

inline std::string programName(const char* argv0) {
  const char* slash = std::strrchr(argv0, '/');
  return slash != nullptr ? slash + 1 : argv0;
}

// Takes --help and --quick out of argv; `about` says what the benchmark measures.
inline CommandLine parseCommandLine(int& argc, char** argv, const char* about, OtherArguments others) {
  const std::string program = programName(argv[0]);
  const bool google = others == OtherArguments::kLeaveForGoogleBenchmark;
  CommandLine line;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: %s [--quick]%s\n%s\n\n  --quick   a small run, for smoke tests\n  --help    show this help "
          "and exit\n",
          program.c_str(), google ? " [--benchmark_...]" : "", about);
      if (google) std::printf("\nGoogle Benchmark's --benchmark_* options are passed on to it.\n");
      std::exit(0);
    }
    if (std::strcmp(argv[i], "--quick") == 0) {
      line.quick = true;
    } else if (google) {
      argv[kept++] = argv[i];
    } else {
      std::fprintf(stderr, "%s: unknown argument '%s'\nTry '%s --help' for more information.\n",
                   program.c_str(), argv[i], program.c_str());
      std::exit(2);
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return line;
}

}  // namespace bench
