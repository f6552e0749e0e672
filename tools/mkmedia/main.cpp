// mkmedia [--no-copy] [--no-compression] [--debug] [--replace] SRC DEST
// Turns the tree SRC into a distribution directory DEST: setup.ini and the
// files, compressed under their underscore names. Refuses, with a message
// and status 1, a tree that the installer could not install as it stands.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/mkmedia/medium.h"

int main(int argc, char** argv) {
  mkmedia::Settings settings;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-copy") == 0) {
      settings.copy = false;
    } else if (std::strcmp(argv[i], "--no-compression") == 0) {
      settings.compression = false;
    } else if (std::strcmp(argv[i], "--debug") == 0) {
      settings.debug = true;
    } else if (std::strcmp(argv[i], "--replace") == 0) {
      settings.replaceDestination = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      paths.clear();
      break;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) {
    std::fprintf(
        stderr,
        "usage: mkmedia [--no-copy] [--no-compression] [--debug] [--replace] SRC DEST\n"
        "  writes the distribution directory DEST (setup.ini and the stored files) from the tree SRC\n"
        "  --replace  empties a DEST that is not a medium, which is refused otherwise\n");
    return 2;
  }
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  bool ok = mkmedia::MakeMedium(paths[0], paths[1], settings, problems, warnings);
  for (const auto& warning : warnings) std::fprintf(stderr, "mkmedia: warning: %s\n", warning.c_str());
  for (const auto& problem : problems) std::fprintf(stderr, "mkmedia: %s\n", problem.c_str());
  return ok ? 0 : 1;
}
