/*
 * Keeps one record for the whole process of where the OS/2 drives lie on the host and which drive
 * and directories are current. Nothing is read until first use: the functions that need the record
 * take its lock and call load, which fills it from the environment, the drive map and the working
 * directory and then does nothing until resetPlatform clears the loaded flag. Results are handed
 * out as copies made under the lock, so a caller never holds a reference into the record.
 */
#include "os2/dos/platform.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "hostio/regular_file.h"
#include "hostio/temporary_names.h"
#include "os2/dos/drive_map.h"

namespace os2::dos {

namespace {

// The lock guards all the other fields. roots and currentDirs are indexed by drive number less one
// (C: is 3, so index 2), and an empty root means the drive is not mapped.
struct Platform {
  std::mutex lock;
  bool loaded = false;
  std::string prefix;
  DriveRoots roots;
  std::array<std::string, 26> currentDirs;
  int current = kBootDrive;
};

Platform& platform() {
  static Platform& instance = *new Platform;  // never destroyed: threads may outlive static destructors
  return instance;
}

// An unset or empty HOME falls back to the user's passwd entry, and a user without one gets the
// host root.
std::string defaultPrefix() {
  const char* home = getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : "/";
  }
  return std::string(home) + "/.os2";
}

// Makes each leading part in turn: "/a/b" gives "/a" at position 2 and "/a/b" at the end. Results
// are ignored, as parts that exist already fail harmlessly; load checks the outcome with stat.
void makeDirectories(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

// A prefix whose drive C: cannot be is named at once: every call on C: would
// fail later with no more than a code.
void sayWhyThereIsNoDriveC(const std::string& prefix, bool configured) {
  const char* named = configured ? " (OS2_PREFIX)" : "";
  struct stat info;
  // Saved before the stat below can overwrite it.
  const int error = errno;
  if (stat(prefix.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "OS/2: the prefix %s%s is %s, not a directory: no drive C:\n", prefix.c_str(), named,
                 hostio::kindOfFile(info.st_mode));
  } else {
    std::fprintf(stderr, "OS/2: the prefix %s%s has no drive C: (%s/drive_c: %s)\n", prefix.c_str(), named,
                 prefix.c_str(), std::strerror(error));
  }
}

// Called with the lock held.
void load(Platform& p) {
  if (p.loaded) return;
  const char* configured = getenv("OS2_PREFIX");
  // An empty OS2_PREFIX counts as unset.
  std::string prefix = configured && *configured ? configured : defaultPrefix();
  p.prefix = canonicalHostPath(prefix);
  // A prefix used before has its drive C: already, which one mkdir tells;
  // a new one is made and then resolved, now that it exists.
  if (mkdir((p.prefix + "/drive_c").c_str(), 0755) != 0 && errno == ENOENT) {
    makeDirectories(p.prefix + "/drive_c");
    p.prefix = canonicalHostPath(prefix);
  }
  if (struct stat drive; stat((p.prefix + "/drive_c").c_str(), &drive) != 0 || !S_ISDIR(drive.st_mode))
    sayWhyThereIsNoDriveC(p.prefix, configured && *configured);
  // What killed programs of this prefix left half-written goes first.
  hostio::useTemporaryRegistry(p.prefix + "/run/temporaries");
  // Emptied first because resetPlatform leaves the old table in place, and a drive since dropped
  // from the map would stay mapped.
  p.roots = {};
  p.roots['C' - 'A'] = p.prefix + "/drive_c";
  p.roots['Z' - 'A'] = "/";
  std::vector<std::string> problems;
  readDriveMap(p.prefix + "/drives", p.roots, &problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "OS/2: %s\n", problem.c_str());
  p.currentDirs = {};
  // Stands when the working directory cannot be read or lies on no drive.
  p.current = kBootDrive;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) {
    // Needs the finished table, so it comes after the drive map is read.
    DrivePlace place = placeOnDrive(p.roots, canonicalHostPath(cwd));
    if (place.drive) {
      p.current = place.drive;
      p.currentDirs[place.drive - 1] = place.currentDir;
    }
  }
  // Set last, so a load cut short by an exception is run again by the next call.
  p.loaded = true;
}

// The range is tested first, since it guards the index into roots.
bool validDrive(const Platform& p, int drive) {
  return drive >= 1 && drive <= 26 && !p.roots[drive - 1].empty();
}

}  // namespace

std::string prefixPath() {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  return p.prefix;
}

std::string os2PathOfHost(const std::string& hostPath) {
  DrivePlace place;
  {
    Platform& p = platform();
    std::lock_guard guard(p.lock);
    load(p);
    place = placeOnDrive(p.roots, hostPath);
  }
  if (!place.drive) return {};
  // Drive 3 gives 'A' + 2, so the name starts with "C:\".
  std::string name = {char('A' + place.drive - 1), ':', '\\'};
  for (char c : place.currentDir) name += c == '/' ? '\\' : c;
  return name;
}

DriveState driveState(int drive) {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  if (!validDrive(p, drive)) {
    // A call on it fails with no more than its code (15).
    if (drive >= 1 && drive <= 26)
      hostio::reportOnce(std::string("OS/2: drive ") + char('A' + drive - 1) + ": is not mapped (" +
                         p.prefix + "/drives gives no directory for it)");
    return {};
  }
  return {true, p.roots[drive - 1], p.currentDirs[drive - 1]};
}

int currentDrive() {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  return p.current;
}

// Bit 0 is A:. With only C: and Z: mapped, bits 2 and 25 give 0x02000004.
ULONG mappedDriveMask() {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  ULONG mask = 0;
  for (int i = 0; i < 26; ++i) {
    if (!p.roots[i].empty()) mask |= 1u << i;
  }
  return mask;
}

bool setCurrentDrive(int drive) {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  if (!validDrive(p, drive)) return false;
  p.current = drive;
  return true;
}

bool setCurrentDir(int drive, const std::string& dir) {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  load(p);
  if (!validDrive(p, drive)) return false;
  // Stored as given, without a look at the disk: the caller passes the form that DriveState
  // describes.
  p.currentDirs[drive - 1] = dir;
  return true;
}

int driveFromLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a' + 1;
  if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
  return 0;
}

// Only the flag is cleared; the next load overwrites the rest, and drives set by mapDrive are lost
// with it.
void resetPlatform() {
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  p.loaded = false;
}

void mapDrive(char letter, const std::string& hostRoot) {
  int drive = driveFromLetter(letter);
  if (!drive) return;
  Platform& p = platform();
  std::lock_guard guard(p.lock);
  // Loading first matters: a load after the change would replace the table and undo it.
  load(p);
  p.roots[drive - 1] = hostRoot.empty() ? "" : canonicalHostPath(hostRoot);
  // The old directory belonged to the former root.
  p.currentDirs[drive - 1].clear();
  if (hostRoot.empty() && p.current == drive) p.current = kBootDrive;
}

}  // namespace os2::dos
