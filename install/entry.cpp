// The program entry of the installer.
#include "hostio/standard_descriptors.h"
#include "install/main.h"
#include "install/resources/resources.h"

int main(int argc, char* argv[]) {
  hostio::ensureStandardDescriptors();
  registerInstallerResources();
  return installerMain(argc, argv);
}
