// desktop: shows the prefix's desktop (OS2_PREFIX, or ~/.os2) on the display
// the environment names, until it is interrupted or terminated.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "os2/os2.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fprintf(help ? stdout : stderr,
                 "usage: desktop\n"
                 "Shows the desktop of the prefix OS2_PREFIX (default ~/.os2) until interrupted;\n"
                 "OS2_DISPLAY chooses the display as for every program of the platform.\n");
    return help ? 0 : 2;
  }
  // Every thread the platform starts inherits the mask, so only sigwait sees these.
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  int signal = 0;
  sigwait(&ending, &signal);
  WinTerminate(hab);
  // The shell's threads are still at work: end without tearing down what they use.
  std::fflush(nullptr);
  _exit(0);
}
