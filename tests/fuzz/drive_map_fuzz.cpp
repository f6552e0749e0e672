// Arbitrary bytes as the drive map file: roots that are absolute host paths,
// C: and Z: as they were, and a place on a drive for any directory that is
// an OS/2 path short enough to use.
#include <cstdint>
#include <string>

#include "os2/dos/drive_map.h"
#include "os2/os2def.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::scratchDir() + "/drives";
  fuzz::writeFile(path, text);
  os2::dos::DriveRoots roots;
  roots[2] = fuzz::scratchDir();
  roots[25] = "/";
  os2::dos::readDriveMap(path, roots);
  fuzz::require(roots[2] == fuzz::scratchDir() && roots[25] == "/", "C: and Z: are fixed");
  for (const std::string& root : roots) fuzz::require(root.empty() || root[0] == '/', "roots are absolute");

  // The input's last line, as a directory on the host.
  const size_t start = text.rfind('\n');
  const std::string dir =
      os2::dos::canonicalHostPath(start == std::string::npos ? text : text.substr(start + 1));
  fuzz::require(!dir.empty() && dir[0] == '/', "a canonical path is absolute");
  const os2::dos::DrivePlace place = os2::dos::placeOnDrive(roots, dir);
  fuzz::require(place.drive >= 1 && place.drive <= 26, "every directory is under Z:");
  fuzz::require(place.currentDir.find('/') == std::string::npos, "the current directory is an OS/2 path");
  fuzz::require(place.currentDir.size() + 4 <= CCHMAXPATH, "the current directory fits a path");
  fuzz::require(place.currentDir.empty() || place.currentDir[0] != '\\', "no leading backslash");
  return 0;
}
