#include "lzss/decoder/comp.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "os2/crt.h"
#include "os2/dos.h"

namespace {

// Owners that close the files when a kill of the thread unwinds through the expansion.
struct BitFileCloser {
  void operator()(PBITFILE bitFile) const { CloseInputBitFile(bitFile); }
};
struct StreamCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};

// The target's size as the file system reports it; 0 when it cannot.
ULONG fileSize(PCSZ path) {
  FILESTATUS3 status;
  return DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) == NO_ERROR ? status.cbFile : 0;
}

ULONG lastError() {
  ULONG rc = os2::apiretFromErrno(errno);
  return rc == NO_ERROR ? ERROR_GEN_FAILURE : rc;
}

// Returns the OS/2 code; *installed tells whether the target now holds the expansion.
// The expansion goes into a new file that replaces the target only when it is whole.
ULONG expand(PCSZ source, PCSZ target, bool* installed) {
  *installed = false;
  std::unique_ptr<BITFILE, BitFileCloser> input(OpenInputBitFile(source));
  if (!input) return lastError();
  std::unique_ptr<FILE, StreamCloser> output(os2::openReplacement(target, "wb"));
  if (!output) return lastError();

  // A large file's chunks are written by a thread of their own while the next ones are decoded.
  EXPANDRESULT result = expandStreamOverlapped(input.get(), output.get());
  input.reset();
  ULONG rc = result.rc;
  if (result.stop == EXPAND_DONE && rc == NO_ERROR) {
    if (os2::commitReplacement(output.release()) != 0) return lastError();
    *installed = true;
  }
  output.reset();  // anything but a whole expansion is removed again
  if (result.stop == EXPAND_TRUNCATED || result.stop == EXPAND_READ_FAILED) {
    fatal_error("Fatal error in InputBit!\n");
  }
  return rc;
}

}  // namespace

ULONG copyExpandResult(PCSZ source, PCSZ target, PULONG pcbTarget) {
  bool installed;
  ULONG rc = expand(source, target, &installed);
  if (pcbTarget) *pcbTarget = installed ? fileSize(target) : 0;
  return rc;
}

ULONG CopyExpand(PCSZ source, PCSZ target) {
  ULONG size = 0;
  copyExpandResult(source, target, &size);
  return size;
}
