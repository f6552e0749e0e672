#include "hostio/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "hostio/temporary_names.h"
#include "hostio/written_file_systems.h"

namespace hostio {

namespace {

constexpr int kAttempts = 100;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An unnamed file is given its name through /proc, without privileges.
bool canNameUnnamedFiles() {
  static const bool usable = access("/proc/self/fd", X_OK) == 0;
  return usable;
}

bool lacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// The owner goes first: a change of owner clears set-id bits.
void takeOwnerAndMode(int fd, const struct stat& replaced) {
  if ((replaced.st_uid != geteuid() || replaced.st_gid != getegid()) &&
      fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
    (void)!fchown(fd, uid_t(-1), replaced.st_gid);
  (void)!fchmod(fd, replaced.st_mode & 07777);
}

// A large file starts on its way to the disk as it is put in place, so that
// the disk writes it while the program goes on, and a flush of everything
// written at the end (written_file_systems.h) finds little left to wait for.
// Small files are left to the flush, which writes them together.
void startWriteback(int fd) {
  constexpr off_t kLarge = 32 << 10;
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_size >= kLarge)
    (void)!sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

int ReplacementFile::create(const std::string& target, mode_t mode, long long expected, bool targetChecked) {
  discard();
  mayMove_ = false;
  synced_ = false;
  keptAs_.clear();
  target_ = target;
  struct stat existing;
  const bool replacing = !targetChecked && lstat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
    return S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;  // a directory, device or FIFO is never replaced
  const std::string directory = directoryOf(target);
  sweepDeadTemporaries(directory);
  const bool named = replacing && (expected == kMayGrow || (expected >= 0 && expected <= kSmallFile));
  if (!named && canNameUnnamedFiles()) {
    fd_ = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      if (replacing && S_ISREG(existing.st_mode)) takeOwnerAndMode(fd_, existing);
      return 0;
    }
    if (!lacksUnnamedFiles(errno)) return errno;
  }
  noteTemporaryDirectory(directory);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    named_ = temporaryName(directory);
    // Readable, so that its content can move into an unnamed file.
    fd_ = open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      if (replacing && S_ISREG(existing.st_mode)) takeOwnerAndMode(fd_, existing);
      mayMove_ = expected == kMayGrow && canNameUnnamedFiles();
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno == EEXIST ? EACCES : errno;
  named_.clear();
  return error;
}

void ReplacementFile::takeOwnerAndModeOf(const struct stat& replaced) {
  if (fd_ >= 0) takeOwnerAndMode(fd_, replaced);
}

void ReplacementFile::grew(long long bytes) {
  if (!mayMove_ || bytes <= kSmallFile || fd_ < 0) return;
  mayMove_ = false;
  struct stat info;
  if (fstat(fd_, &info) != 0) return;
  const std::string directory = directoryOf(target_);
  const int unnamed =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, info.st_mode & 07777);
  if (unnamed < 0) return;
  takeOwnerAndMode(unnamed, info);  // what it was given from the file it replaces
  loff_t from = 0;
  bool copied = true;
  while (copied && from < info.st_size) {
    const ssize_t count = copy_file_range(fd_, &from, unnamed, nullptr, size_t(info.st_size - from), 0);
    copied = count > 0;
  }
  // The same descriptor number, and the same position: the stream over it goes on writing.
  if (!copied || lseek(unnamed, 0, SEEK_CUR) != lseek(fd_, 0, SEEK_CUR) ||
      dup3(unnamed, fd_, O_CLOEXEC) < 0) {
    close(unnamed);
    return;
  }
  close(unnamed);
  unlink(named_.c_str());
  named_.clear();
}

FILE* ReplacementFile::stream() {
  if (!stream_ && fd_ >= 0) stream_ = fdopen(fd_, "wb");
  return stream_;
}

int ReplacementFile::sync() {
  if (stream_ && std::fflush(stream_) != 0) return errno;
  // An empty file has no data to wait for: its size reaches the disk with its name.
  struct stat info;
  if (fstat(fd_, &info) == 0 && info.st_size == 0) return 0;
  if (fsync(fd_) != 0) return errno;
  synced_ = true;
  return 0;
}

int linkDescriptor(int fd, const std::string& name) {
  // By the descriptor itself where the kernel lets a process without
  // privileges do that (Linux 6.10 on: it says ENOENT before), else through /proc.
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
  }
  const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  byDescriptor.store(false, std::memory_order_relaxed);
  return 0;
}

int ReplacementFile::linkAs(const std::string& name) { return linkDescriptor(fd_, name); }

int ReplacementFile::giveName() {
  const std::string directory = directoryOf(target_);
  noteTemporaryDirectory(directory);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = temporaryName(directory);
    const int error = linkAs(name);
    if (error == 0) {
      named_ = name;
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EACCES;
}

int ReplacementFile::closeFile() {
  int result = 0;
  if (stream_) {
    result = std::fclose(stream_) == 0 ? 0 : errno;
  } else if (fd_ >= 0) {
    result = close(fd_) == 0 || errno == EINTR ? 0 : errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  return result;
}

void ReplacementFile::noteWritten() const {
  if (!flushed_) return;
  if (!keptAs_.empty() && !synced_) {
    noteWrittenFileKeptAs(target_, keptAs_);
  } else if (synced_) {  // a file synced already needs only its name flushed
    noteWrittenDirectory(directoryOf(target_));
  } else {
    noteWrittenFile(target_, directoryOf(target_));
  }
}

int ReplacementFile::commit() {
  if (fd_ < 0) return EBADF;
  int error = 0;
  if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) error = errno ? errno : EIO;
  if (!error) startWriteback(fd_);
  if (!error && named_.empty()) {
    // Where nothing is there yet, the complete file takes the target's name
    // at once: one change of the directory instead of two.
    error = linkAs(target_);
    if (!error) {
      error = closeFile();
      if (error) unlink(target_.c_str());  // it never counted as written
      if (!error) noteWritten();
      return error;
    }
    error = error == EEXIST ? giveName() : error;
  }
  if (!error) error = closeFile();
  if (!error && rename(named_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) {
    discard();
    return error;
  }
  named_.clear();
  noteWritten();
  return 0;
}

int ReplacementFile::publish(int* fd) {
  if (fd_ < 0 || stream_) return EBADF;
  int error = named_.empty() ? giveName() : 0;
  if (!error && rename(named_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) {
    discard();
    return error;
  }
  named_.clear();
  noteWritten();
  *fd = fd_;
  fd_ = -1;
  return 0;
}

void ReplacementFile::discard() {
  closeFile();
  if (!named_.empty()) unlink(named_.c_str());
  named_.clear();
}

}  // namespace hostio
