/*
 * Writes output to a hidden temporary file beside the target and renames it over the target once
 * the data is on disk. Open creates the temporary and its stream, the caller writes to the stream,
 * and Commit or Discard ends the attempt. An empty temporary_ means there is nothing left to
 * remove.
 */
#include "tools/common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

// The mask can only be read by setting another, so the old one is put back at once. A mask of 022
// gives mode 0644.
mode_t DefaultMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool AtomicFile::Open(const std::filesystem::path& target, std::string& error) {
  Discard();
  target_ = target;
  std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
  std::string hidden = ".";  // built step by step: g++ 12 warns wrongly about "." + string
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string pattern = (directory / hidden).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot create a file in " + directory.string() + ": " + std::strerror(errno);
    return false;
  }
  temporary_ = pattern;
  fchmod(fd, DefaultMode());  // mkstemp makes it private; the result is an ordinary file
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error = std::strerror(errno);
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = "no file open";
    return false;
  }
  // The fsync must succeed before the rename, or the name could point at data not yet on disk. A
  // failed step skips the rest, and its errno is saved because fclose may change it.
  bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && fsync(fileno(stream_)) == 0;
  int saved = errno;
  bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) {
    error = "cannot write " + target_.string() + ": " + std::strerror(written ? errno : saved);
    Discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = "cannot create " + target_.string() + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace tools
