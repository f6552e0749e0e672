/*
 * Moves a file's bytes by the cheapest method the two descriptors accept. copyContents starts with
 * copy_file_range and may hand over to copyBySendfile, which may hand over to copyByReading. A
 * handover happens only before the current method has moved a byte, so the next one starts at the
 * same file offsets.
 */
#include "os2/dos/kernel_copy.h"

#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "os2/dos/cancel.h"
#include "os2/dos/errors.h"

namespace os2::dos {

namespace {

// Small enough that a kill is noticed within a few milliseconds even on slow disks.
constexpr size_t kChunk = 2 * 1024 * 1024;

// These errors say that the call cannot serve this pair of descriptors, so another method may
// still work. Others, such as ENOSPC, end the copy.
bool unsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

APIRET copyByReading(int in, int out) {
  constexpr size_t kBuffer = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  for (;;) {
    cancelPoint();
    ssize_t count = read(in, buffer.get(), kBuffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return apiretFromErrno(errno);
    if (count == 0) return NO_ERROR;
    // write may take less than it was given. If 262144 bytes were read and 100000 written, the
    // next call sends the remaining 162144 from offset 100000.
    for (ssize_t done = 0; done < count;) {
      ssize_t written = write(out, buffer.get() + done, size_t(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return apiretFromErrno(errno);
      done += written;
    }
  }
}

APIRET copyBySendfile(int in, int out) {
  bool first = true;
  for (;;) {
    cancelPoint();
    ssize_t copied = sendfile(out, in, nullptr, kChunk);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && first && unsupported(errno)) return copyByReading(in, out);
    if (copied < 0) return apiretFromErrno(errno);
    if (copied == 0) return NO_ERROR;
    first = false;
  }
}

}  // namespace

APIRET copyContents(int in, int out, long long known) {
  long long total = 0;
  // A negative size means copying until a call returns 0. With 3 MiB known, calls that move 2 MiB
  // and 1 MiB end the loop without a third.
  while (known < 0 || total < known) {
    cancelPoint();
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && total == 0 && unsupported(errno)) return copyBySendfile(in, out);
    if (copied < 0) return apiretFromErrno(errno);
    if (copied == 0) break;
    total += copied;
  }
  return NO_ERROR;
}

void copyModeAndTimes(int out, const struct stat& source) {
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  // The mask drops the file type bits that st_mode also carries.
  fchmod(out, source.st_mode & 07777);
  futimens(out, times);
}

}  // namespace os2::dos
