// installed: the installations recorded in the prefix (OS2_PREFIX, or ~/.os2).
#include "hostio/last_resort.h"
#include "os2/installed.h"

int main(int argc, char** argv) {
  return hostio::guardedMain("installed", [&] { return installedMain(argc, argv); });
}
