/*
 * Lets permission tests run without root's rights: one function hands over the files, another
 * changes the process's user, and the last runs a callback as that user in a forked child. When
 * the caller is not root, no owner or user is changed.
 */
#include "support/unprivileged.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr long kUnprivileged = 65534;

}  // namespace

bool handOverToUnprivileged(const std::string& path) {
  if (geteuid() != 0) return true;
  // lchown changes a link itself, so a link in the test's tree does not pass on its target
  // outside.
  if (lchown(path.c_str(), kUnprivileged, kUnprivileged) != 0) return false;
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) return true;
  for (auto it = std::filesystem::recursive_directory_iterator(path, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (lchown(it->path().c_str(), kUnprivileged, kUnprivileged) != 0) return false;
  }
  return !error;
}

// Real, effective and saved ids all change, so the process cannot go back to root; hence the
// forked child.
bool becomeUnprivileged() {
  if (geteuid() != 0) return true;
  // The supplementary groups first, then the group, then the user: each
  // step needs the rights the next one gives up.
  return syscall(SYS_setgroups, 0, nullptr) == 0 &&
         syscall(SYS_setresgid, kUnprivileged, kUnprivileged, kUnprivileged) == 0 &&
         syscall(SYS_setresuid, kUnprivileged, kUnprivileged, kUnprivileged) == 0;
}

IsolatedResult runUnprivileged(const std::function<std::string()>& body, int timeoutSeconds) {
  return runIsolated(
      [&]() -> IsolatedResult {
        if (!becomeUnprivileged())
          return {IsolatedResult::kFailed, std::string("cannot become user 65534: ") + std::strerror(errno)};
        std::string failure = body();
        return {failure.empty() ? IsolatedResult::kPassed : IsolatedResult::kFailed, failure};
      },
      timeoutSeconds);
}
