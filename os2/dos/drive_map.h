// Reading the drive map file and placing the host's working directory on a drive.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace os2::dos {

// Index 0 is A:. An empty string means the letter is not mapped.
using DriveRoots = std::array<std::string, 26>;

// Adds the entries of the drive map file at path to roots; C: and Z: are
// fixed and never taken from the file. A missing file adds nothing. Each
// line not taken, and a file that cannot be read (a FIFO, say, which is
// never waited for), is named in `problems` when given.
void readDriveMap(const std::string& path, DriveRoots& roots, std::vector<std::string>* problems = nullptr);

// Host path made absolute and free of ".", ".." and repeated slashes;
// symbolic links are resolved when the path exists.
std::string canonicalHostPath(const std::string& path);

struct DrivePlace {
  int drive = 0;           // 1 for A:
  std::string currentDir;  // OS/2 form, no leading backslash
};

// The drive whose root is the longest prefix of hostDir, and hostDir below it.
DrivePlace placeOnDrive(const DriveRoots& roots, const std::string& hostDir);

}  // namespace os2::dos
