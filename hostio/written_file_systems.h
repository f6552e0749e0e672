// The file systems this process has written files or directories on, so that
// a program can put everything it wrote on the disk with one flush per file
// system (syncfs) when it reports its work done: cheaper than an fsync of
// each file and its directory, which costs a journal commit each.
#pragma once

#include <sys/types.h>

#include <string>

namespace hostio {

// Notes that something was put in `directory` (a new file, a rename, a new
// directory). Cheap for a directory noted before.
void noteWrittenDirectory(const std::string& directory);

// Flushes every file system noted since the last flush: 0, or the errno
// value of the first that failed (those after it are still flushed).
int flushWrittenFileSystems();

}  // namespace hostio
