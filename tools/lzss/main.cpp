// lzss -c IN OUT compresses IN into the installer's compressed format;
// lzss -d IN OUT expands such a file. Exit status 0 on success, 1 on a
// failure (with a message on stderr), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lzss/commands.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "-c") != 0 && std::strcmp(argv[1], "-d") != 0)) {
    std::fprintf(stderr,
                 "usage: lzss -c IN OUT   compress IN into OUT\n"
                 "       lzss -d IN OUT   expand IN into OUT\n");
    return 2;
  }
  std::string error;
  bool compress = argv[1][1] == 'c';
  bool ok =
      compress ? tools::CompressFile(argv[2], argv[3], error) : tools::ExpandFileTo(argv[2], argv[3], error);
  if (!ok) {
    std::fprintf(stderr, "lzss: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
