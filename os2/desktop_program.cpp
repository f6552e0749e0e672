// desktop: shows the prefix's desktop (OS2_PREFIX, or ~/.os2) on the display
// the environment names, until it is interrupted or terminated. Exit status
// 0 when it was told to end, 1 when the platform cannot start, 2 for a wrong
// command line.
#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

#include "hostio/command_line.h"
#include "hostio/last_resort.h"
#include "hostio/standard_descriptors.h"
#include "os2/os2.h"
#include "os2/software.h"

namespace {

constexpr char kProgram[] = "desktop";

void printUsage() {
  std::printf(
      "Usage: desktop\n"
      "Shows the desktop of the prefix OS2_PREFIX (default ~/.os2) until it is\n"
      "interrupted or terminated; OS2_DISPLAY chooses the display as for every\n"
      "program of the platform, OS2_SCRIPT the scripted user of a headless run.\n"
      "\n"
      "  -h, --help         show this help and exit\n"
      "  -V, --version      show the version and exit\n"
      "\n"
      "Exit status: 0 when told to end (SIGINT, SIGTERM, SIGHUP), 1 when the display\n"
      "cannot be opened, 2 for a wrong command line.\n");
}

int run(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  argv[0] = const_cast<char*>(kProgram);  // getopt_long's messages start with it
  for (int option; (option = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
    return hostio::endWithCommonOption(option, kProgram, printUsage);
  }
  if (optind != argc) return hostio::refuseCommandLine(kProgram, "takes no arguments");
  // Every thread the platform starts inherits the mask, so only sigwait sees these.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  // The installed software's object is there before the desktop first shows.
  startInstalledSoftware();
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  int signal = 0;
  sigwait(&ending, &signal);
  WinTerminate(hab);
  // The shell's threads are still at work: end without tearing down what they use.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  hostio::ensureStandardDescriptors();
  return hostio::guardedMain(kProgram, [&] { return run(argc, argv); });
}
