/*
 * Gives a callback a small tmpfs as a drive, mounted by an isolated child in its own mount
 * namespace. The parent makes and removes the mount point; the child detaches, mounts, maps the
 * letter and only then runs the callback. A refused setup step counts as skipped, a message from
 * the callback as failed.
 */
#include "support/small_drive.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os2/dos/platform.h"

namespace {

IsolatedResult onSmallDrive(char letter, unsigned sizeKib, const std::string& dir,
                            const std::function<std::string(const std::string&)>& body) {
  if (unshare(CLONE_NEWNS) != 0)
    return {IsolatedResult::kSkipped, std::string("no private mount namespace here: ") + strerror(errno)};
  // A new namespace can still share mount events with the old one; without this step the tmpfs
  // could appear on the host.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return {IsolatedResult::kSkipped, std::string("cannot make mounts private: ") + strerror(errno)};
  std::string options = "size=" + std::to_string(sizeKib) + "k";
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return {IsolatedResult::kSkipped, std::string("cannot mount a tmpfs: ") + strerror(errno)};
  os2::dos::mapDrive(letter, dir);
  std::string failure = body(dir);
  return {failure.empty() ? IsolatedResult::kPassed : IsolatedResult::kFailed, failure};
}

}  // namespace

bool remountReadOnly(const std::string& dir) {
  return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

IsolatedResult runOnSmallDrive(char letter, unsigned sizeKib,
                               const std::function<std::string(const std::string&)>& body,
                               int timeoutSeconds) {
  char pattern[] = "/tmp/os2-drive-XXXXXX";
  if (!mkdtemp(pattern)) return {IsolatedResult::kFailed, "cannot make a mount point"};
  std::string dir = pattern;
  IsolatedResult result =
      runIsolated([&] { return onSmallDrive(letter, sizeKib, dir, body); }, timeoutSeconds);
  // The mount went away with the child's namespace, so the parent sees an empty directory here.
  rmdir(dir.c_str());
  return result;
}
