// File-system sizes in the units of an FSALLOCATE record.
#pragma once

#include "os2/dos.h"

namespace os2::dos {

// 512-byte sectors; the sectors per unit grow in powers of two until both
// unit counts fit in 32 bits, so sizes beyond 4 GiB (and 2 TiB) stay true.
FSALLOCATE allocationFor(unsigned long long totalBytes, unsigned long long freeBytes,
                         unsigned long long blockBytes);

}  // namespace os2::dos
