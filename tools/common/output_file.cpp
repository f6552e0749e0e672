#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

bool OutputFile::Open(const std::filesystem::path& target, std::string& error, Durability durability) {
  Discard();
  target_ = target;
  struct stat info;
  const bool exists = lstat(target.c_str(), &info) == 0;
  flush_ = durability == Durability::kAlways || exists;
  if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      error = target.string() + ": is a directory";
      return false;
    }
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
      error = target.string() + ": is neither a regular file, a FIFO nor a character device; not replaced";
      return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    direct_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (direct_ == nullptr) {
      error = "cannot open " + target.string() + ": " + Reason(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    stream_ = direct_;
    return true;
  }
  if (const int failed = replacement_.create(target.string())) {
    const std::string directory = target.has_parent_path() ? target.parent_path().string() : ".";
    error = "cannot create " + target.string() + " in " + directory + ": " + Reason(failed);
    return false;
  }
  stream_ = replacement_.stream();
  if (stream_ == nullptr) {
    error = "cannot create " + target.string() + ": " + Reason(errno);
    replacement_.discard();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = "no file open";
    return false;
  }
  stream_ = nullptr;
  int failed = 0;
  if (direct_ != nullptr) {
    const bool written = std::fflush(direct_) == 0 && !std::ferror(direct_);
    failed = written ? 0 : errno;
    if (std::fclose(direct_) != 0 && failed == 0) failed = errno;
    direct_ = nullptr;
  } else {
    failed = flush_ ? replacement_.sync() : 0;
    if (failed == 0) failed = replacement_.commit();
  }
  if (failed != 0) {
    error = "cannot write " + target_.string() + ": " + Reason(failed);
    Discard();
    return false;
  }
  return true;
}

void OutputFile::Discard() {
  if (direct_ != nullptr) std::fclose(direct_);
  direct_ = nullptr;
  stream_ = nullptr;
  replacement_.discard();
}

}  // namespace tools
