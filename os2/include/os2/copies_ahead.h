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

// Drops every prepared copy that was not taken; true when there was one.
bool discardPreparedCopies();

}  // namespace os2
