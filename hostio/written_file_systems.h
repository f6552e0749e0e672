// What this process has written, so that a program can put it all on the
// disk when it reports its work done. A few files and directories are
// flushed one by one (fsync of each file, then of each directory whose
// entries changed): that waits for this process's own writes only. Past
// kFewPaths on one file system, the file system is flushed whole (syncfs):
// one call however many files, cheaper than an fsync of each, which costs
// a journal commit each, but it also waits for whatever other processes
// have left unwritten there, which on a busy machine takes milliseconds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace hostio {

// How many files and directories of one file system are flushed one by one.
inline constexpr size_t kFewPaths = 32;

// Notes that the entries of `directory` changed (a new file, a rename, a
// new directory). Cheap for a directory noted before.
void noteWrittenDirectory(const std::string& directory);

// Notes the file put in place at `path`, whose directory is `directory`
// (noted too).
void noteWrittenFile(const std::string& path, const std::string& directory);

// Notes the file put in place at `path` with its data not synced: the flush
// syncs it and then links it under `copy` in the same directory (replacing
// what is there), and flushes the directory. `copy` is then always a
// complete file that was on the disk, for a reader to fall back on should a
// crash leave `path` incomplete.
void noteWrittenFileKeptAs(const std::string& path, const std::string& copy);

// Flushes everything noted since the last flush: 0, or the errno value of
// the first step that failed (the rest is still flushed, and what failed is
// tried again by the next flush). A file noted and gone since (removed or
// replaced by another) has nothing left to flush.
int flushWrittenFileSystems();

}  // namespace hostio
