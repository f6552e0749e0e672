// The two file operations that the platform's shared stores (the task list,
// the Workplace Shell) are built on: a whole-file replacement that readers
// never see half done, and a lock that orders the processes of a prefix.
#pragma once

#include <chrono>
#include <string>

namespace os2::storage {

// Whether a file must come through a power loss: the Workplace Shell's
// objects must; the task list, which names running processes, means nothing
// once the machine has stopped, and a flush there costs every program's
// start-up milliseconds when the disk is busy. kWithTheProcessFlush: on the
// disk when the process flushes what it wrote (DosResetBuffer), which then
// also keeps it as flushedCopyOf(path); until then a crash may leave `path`
// incomplete, and its reader takes that copy instead.
enum class Durability { kSurvivesPowerLoss, kWithTheProcessFlush, kThisBootOnly };

// Writes `content` to `path` as a new file (flushed to disk first for
// kSurvivesPowerLoss, and its name then flushed with the rest of what the
// process wrote, hostio/written_file_systems.h; a kThisBootOnly file is
// left out of that) that then replaces it (hostio/replacement_file.h).
// False, with `path` unchanged, when any step fails.
bool replaceFile(const std::string& path, const std::string& content,
                 Durability durability = Durability::kSurvivesPowerLoss);

// The name of the last flushed version of a kWithTheProcessFlush file.
inline std::string flushedCopyOf(const std::string& path) { return path + ".flushed"; }

// Whether the lock file at `path` can serve as one: a regular file, or
// nothing yet. Otherwise one line on stderr says what is there.
bool lockFileUsable(const std::string& path);

// How long a lock held by another process is waited for.
inline constexpr std::chrono::seconds kLockWait{5};

// Holds an exclusive lock on the file `path` (created if missing) while it
// lives, and names its holder in it. A lock that one other process holds
// for `wait` without using any CPU time (a stuck one) is not had: held() is
// false, and one line on stderr says so. A lock that changes hands (many
// processes started at once) or whose holder is at work is waited for as long
// as that goes on, up to twelve times `wait`.
class FileLock {
 public:
  explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kLockWait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Not held because the lock file's directory does not exist.
  bool directoryMissing() const { return directoryMissing_; }

 private:
  int fd_;
  bool directoryMissing_ = false;
};

}  // namespace os2::storage
