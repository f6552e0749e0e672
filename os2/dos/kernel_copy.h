// Moving a file's bytes with the kernel's copy path.
#pragma once

#include <sys/stat.h>

#include "os2/dos.h"

namespace os2::dos {

// Copies everything from in's offset to its end onto out's offset, in
// chunks with a cancellation point between them: copy_file_range where the
// file systems allow it, then sendfile, then plain reads and writes.
// With `known`, the source's size: the copy ends once that much is copied,
// without asking for more.
APIRET copyContents(int in, int out, long long known = -1);

// Gives the copy at `out` the source's permissions and its access and
// modification times, as DosCopy leaves them.
void copyModeAndTimes(int out, const struct stat& source);

}  // namespace os2::dos
