// Moving a file's bytes with the kernel's copy path.
#pragma once

#include "os2/dos.h"

namespace os2::dos {

// Copies everything from in's offset to its end onto out's offset, in
// chunks with a cancellation point between them: copy_file_range where the
// file systems allow it, then sendfile, then plain reads and writes.
APIRET copyContents(int in, int out);

}  // namespace os2::dos
