// The program entry of the installer.
#include "install/main.h"
#include "install/resources/resources.h"

int main(int argc, char* argv[]) {
  registerInstallerResources();
  return installerMain(argc, argv);
}
