// A program started with a standard descriptor closed (`2>&-`, some
// launchers) would get that number for the next file it opens, and then
// write its error lines into that file. Each program calls this first.
#pragma once

namespace hostio {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void ensureStandardDescriptors();

}  // namespace hostio
