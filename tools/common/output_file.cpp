/*
 * Sends a tool's output down one of two routes, chosen in open by what stands at the target:
 * straight into a FIFO or character device, or into a replacement file. Either way the caller
 * writes to stream_. commit tells the routes apart by direct_ and finishes the one taken; discard
 * drops an output that was not committed.
 */
#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostio/unique_fd.h"
#include "tools/common/failure.h"

namespace tools {

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

bool OutputFile::open(const std::filesystem::path& target, std::string* error, Durability durability) {
  discard();
  target_ = target;
  struct stat info;
  // lstat sees the link itself, so a dangling link also counts as existing and its replacement is
  // flushed.
  const bool exists = lstat(target.c_str(), &info) == 0;
  flush_ = durability == Durability::kAlways || exists;
  // A link to a FIFO or a device, such as /dev/stdout, names that stream.
  struct stat linked;
  const bool throughLink = exists && S_ISLNK(info.st_mode) && stat(target.c_str(), &linked) == 0 &&
                           (S_ISFIFO(linked.st_mode) || S_ISCHR(linked.st_mode));
  // Only a link to a stream is judged by what it points to. Any other link keeps its own type,
  // passes the checks below and is replaced.
  if (throughLink) info = linked;
  if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      return fail(error, target.string() + ": is a directory");
    }
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
      return fail(error, target.string() +
                             ": is neither a regular file, a FIFO nor a character device; not replaced");
    }
    // Without O_CREAT, a name that has vanished since the check fails here instead of becoming a
    // regular file.
    hostio::UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW)));
    struct stat opened;
    // The name may hold something else by now, so the type is checked again on the descriptor
    // itself.
    if (fd && (fstat(fd.get(), &opened) != 0 || (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode))))
      return fail(error, target.string() + ": changed while it was opened; not written");
    direct_ = fd ? fdopen(fd.get(), "wb") : nullptr;
    if (direct_ == nullptr) return fail(error, "cannot open " + target.string() + ": " + reason(errno));
    fd.release();  // the stream's now
    stream_ = direct_;
    return true;
  }
  if (const int failed = replacement_.create(target.string())) {
    const std::string directory = target.has_parent_path() ? target.parent_path().string() : ".";
    return fail(error, "cannot create " + target.string() + " in " + directory + ": " + reason(failed));
  }
  stream_ = replacement_.stream();
  if (stream_ == nullptr) {
    fail(error, "cannot create " + target.string() + ": " + reason(errno));
    replacement_.discard();
    return false;
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (stream_ == nullptr) {
    return fail(error, "no file open");
  }
  // Cleared first, so a second commit without a new open reports that no file is open.
  stream_ = nullptr;
  int failed = 0;
  if (direct_ != nullptr) {
    const bool written = std::fflush(direct_) == 0 && !std::ferror(direct_);
    failed = written ? 0 : errno;
    // The stream is closed even after a failed flush, and the first error is the one reported.
    if (std::fclose(direct_) != 0 && failed == 0) failed = errno;
    direct_ = nullptr;
  } else {
    failed = flush_ ? replacement_.sync() : 0;
    // A failed sync skips this step, so the target keeps its old content.
    if (failed == 0) failed = replacement_.commit();
  }
  if (failed != 0) {
    fail(error, "cannot write " + target_.string() + ": " + reason(failed));
    discard();
    return false;
  }
  return true;
}

void OutputFile::discard() {
  if (direct_ != nullptr) std::fclose(direct_);
  direct_ = nullptr;
  stream_ = nullptr;
  replacement_.discard();
}

}  // namespace tools
