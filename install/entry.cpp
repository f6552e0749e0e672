// The program entry of the installer.
#include "hostio/last_resort.h"
#include "hostio/standard_descriptors.h"
#include "install/main.h"
#include "install/resources/resources.h"

// Resources are registered before installerMain runs, both within the callable given to
// guardedMain, whose result becomes the exit status.
int main(int argc, char* argv[]) {
  hostio::ensureStandardDescriptors();
  return hostio::guardedMain("install", [&] {
    registerInstallerResources();
    return installerMain(argc, argv);
  });
}
