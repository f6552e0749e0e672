// lzss -c IN OUT compresses IN into the installer's compressed format;
// lzss -d IN OUT expands such a file. Exit status 0 on success, 1 on a
// failure (with a message on stderr), 2 for a wrong command line.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "hostio/command_line.h"
#include "hostio/last_resort.h"
#include "hostio/standard_descriptors.h"
#include "tools/lzss/commands.h"

namespace {

constexpr char kProgram[] = "lzss";

void printUsage() {
  std::printf(
      "Usage: lzss -c IN OUT\n"
      "   or: lzss -d IN OUT\n"
      "Compresses IN into OUT in the installer's compressed format, or expands such\n"
      "a file. OUT is written whole or not at all.\n"
      "\n"
      "  -c, --compress     compress IN into OUT\n"
      "  -d, --decompress   expand IN into OUT (also --expand)\n"
      "  -h, --help         show this help and exit\n"
      "  -V, --version      show the version and exit\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read, written or expanded,\n"
      "2 for a wrong command line.\n");
}

int run(int argc, char** argv) {
  static const option kOptions[] = {
      {"compress", no_argument, nullptr, 'c'}, {"decompress", no_argument, nullptr, 'd'},
      {"expand", no_argument, nullptr, 'd'},   {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},  {nullptr, 0, nullptr, 0}};
  argv[0] = const_cast<char*>(kProgram);  // getopt_long's messages start with it
  char mode = 0;
  for (int option; (option = getopt_long(argc, argv, "cdhV", kOptions, nullptr)) != -1;) {
    switch (option) {
      case 'c':
      case 'd':
        if (mode != 0 && mode != option)
          return hostio::refuseCommandLine(kProgram, "choose one of -c and -d");
        mode = static_cast<char>(option);
        break;
      default:  // --help, --version or a wrong option: the run ends here
        return hostio::endWithCommonOption(option, kProgram, printUsage);
    }
  }
  if (mode == 0) return hostio::refuseCommandLine(kProgram, "choose one of -c and -d");
  if (argc - optind != 2) return hostio::refuseCommandLine(kProgram, "give IN and OUT");
  std::string error;
  const char* in = argv[optind];
  const char* out = argv[optind + 1];
  bool ok = mode == 'c' ? tools::compressFile(in, out, &error) : tools::expandFileTo(in, out, &error);
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  hostio::ensureStandardDescriptors();
  return hostio::guardedMain(kProgram, [&] { return run(argc, argv); });
}
