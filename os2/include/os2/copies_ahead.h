// Copies made before their turn. A caller that knows which DosCopy calls will
// come (the installer's worker, walking its list) has another thread put a
// source's bytes into a new file beside its target early; DosCopy of that
// source to that target then takes the file instead of copying, provided the
// source is still the file that was copied (device, inode, size, change
// times) and the target maps to the same place. The file is not in place
// until DosCopy commits it: work done ahead and never taken is discarded and
// leaves nothing, and DosCopy's checks and results are those of a copy made
// at its turn.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>

#include "os2/dos.h"

namespace os2 {

// Copies `source` into a new file beside `target` (OS/2 paths, as DosCopy
// gets them) and keeps it for DosCopy. NO_ERROR when kept; a failure keeps
// nothing (3 when the target's directory is not there). Runs on any thread;
// `stop` ends it early.
APIRET prepareCopy(PCSZ source, PCSZ target, const std::atomic<bool>& stop);

// Whether `path` (an OS/2 path) names a file that is there now: what a
// caller working ahead checks of every source it passes.
bool filePresent(PCSZ path);

// Drops every prepared copy and output that was not taken; true when there was one.
bool discardPreparedCopies();

// A file that a caller makes from a source ahead of its turn by work of its
// own (an expansion), to be put in place at the turn by takePreparedOutput
// as os2::openReplacement and os2::commitReplacement would have made it then.
// Not kept, it is discarded and leaves nothing.
class PreparedOutput {
 public:
  PreparedOutput();
  ~PreparedOutput();
  PreparedOutput(const PreparedOutput&) = delete;
  PreparedOutput& operator=(const PreparedOutput&) = delete;

  // Opens `source` for reading and makes a new file beside `target` (OS/2
  // paths). NO_ERROR, or why not: 3 when the target's directory is not there,
  // 2 when the source is not, 5 when the target is not a place for a new file
  // (a directory, a device or a FIFO).
  APIRET open(PCSZ source, PCSZ target);
  // The source's bytes, a binary stream that the caller closes.
  FILE* takeInput();
  // Appends to the new file: NO_ERROR or the code of the failed write.
  APIRET write(const void* bytes, size_t count);
  // Keeps the file for takePreparedOutput: NO_ERROR, or the code why not (it
  // is discarded then): 80 when an output for an earlier turn at the same
  // target is kept already.
  APIRET keep();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// At the turn of the output prepared from `source` for `target`: puts it in
// place when the source is still the file it was made from and the target is
// still a place that a replacement may take (not a directory, device or
// FIFO), and gives its size. False when there is none, or it cannot be used
// or put in place: it is discarded then and the target is as it was.
bool takePreparedOutput(PCSZ source, PCSZ target, ULONG* size);

}  // namespace os2
