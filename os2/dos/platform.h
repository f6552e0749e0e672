// The platform's process-wide state: the prefix, the drive table, the
// current drive and the current directory of every drive.
//
// The prefix is $OS2_PREFIX, or ~/.os2, created on first use with drive_c/.
// C: is prefix/drive_c (the boot drive), Z: the host root, further letters
// come from the drive map file prefix/drives ("D: /host/dir" per line; blank
// lines and lines starting with # or ; are ignored). At start-up the current
// drive and directory are those of the host's working directory, under the
// drive whose host root is its longest prefix.
#pragma once

#include <string>

#include "os2/os2def.h"

namespace os2::dos {

constexpr int kBootDrive = 3;  // C:

struct DriveState {
  bool mapped = false;
  std::string hostRoot;    // absolute host directory, no trailing slash except for "/"
  std::string currentDir;  // OS/2 form, no drive and no leading backslash; empty at the root
};

// The host directory that holds all platform state (no trailing slash).
std::string prefixPath();

// The OS/2 name ("C:\DIR\NAME") of a host path below a drive's root: the
// drive whose root is its longest prefix (Z:, the host root, the last resort).
std::string os2PathOfHost(const std::string& hostPath);

// Drive numbers count from 1 for A:. Unknown numbers give an unmapped state.
DriveState driveState(int drive);
int currentDrive();
ULONG mappedDriveMask();
// Both return false for a drive that is not mapped.
bool setCurrentDrive(int drive);
bool setCurrentDir(int drive, const std::string& dir);

// Letters fold: 'c' and 'C' give 3; anything else gives 0.
int driveFromLetter(char letter);

// For tests: forget everything and read the environment and the drive map
// again on next use; and map a drive in memory only (an empty root unmaps).
void resetPlatform();
void mapDrive(char letter, const std::string& hostRoot);

}  // namespace os2::dos
