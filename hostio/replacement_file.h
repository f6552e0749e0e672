// A new file that takes the place of its target only when it is complete.
//
// The content is written into a file beside the target: an unnamed one
// (O_TMPFILE) where the file system has it, which vanishes by itself when the
// process dies, else one under a temporary name (temporary_names.h). Where
// nothing is at the target yet, commit links the complete file under the
// target's name: one change of the directory, about the cost of creating the
// file there directly. Where a target is to be replaced, commit renames the
// new file over it, so whatever is there -- an older file, a symbolic link --
// is replaced, and never written through; a small file for such a target
// goes under a temporary name at once (an unnamed one would need a temporary
// name of its own before the rename, one more change of the directory),
// while a kill can leave the named one behind only during a write that short
// (the next writer in that directory removes it). A file that may grow starts
// named then too and moves into an unnamed one once it passes kSmallFile. A
// failure, a discard or the destructor leaves the target as it was and
// nothing of the new file behind.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace hostio {

// Links the open file `fd` under `name`: 0 or errno (EEXIST when the name is taken).
int linkDescriptor(int fd, const std::string& name);

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { discard(); }

  // Creates the new file for `target` with the permissions `mode` (less the
  // umask); a regular file it replaces gives it its permissions instead, and
  // its owner where this process may give it (as cp and sed -i do), so that
  // a private file stays private. 0, or the errno value why not: ENOENT, no such directory; EISDIR,
  // the target is a directory; EEXIST, it is a device, FIFO or socket, which
  // is never replaced.
  // `expected` is the size the file will have, when the caller knows it, or
  // kUnknownSize (an unnamed file from the start), or kMayGrow (for a target
  // that is there, a named one while small: the writer reports its size to
  // grew()).
  // `targetChecked`: the target is not looked at here, the caller sees to it
  // that it is a file, a link or nothing before the commit (the new file is
  // then unnamed, as for a target that is not there).
  int create(const std::string& target, mode_t mode = 0666, long long expected = kUnknownSize,
             bool targetChecked = false);

  static constexpr long long kUnknownSize = -1;
  static constexpr long long kMayGrow = -2;
  static constexpr long long kSmallFile = 1 << 20;

  // Tells a kMayGrow file how many bytes it holds now: past kSmallFile its
  // content moves into an unnamed file under the same descriptor number, so
  // that a kill no longer leaves it behind. Best effort: a file that cannot
  // move stays named.
  void grew(long long bytes);

  // Gives the new file the permissions and owner of `replaced`, for a caller
  // that checked the target itself.
  void takeOwnerAndModeOf(const struct stat& replaced);

  // Leaves the file out of the flush of everything the process wrote
  // (written_file_systems.h), for a file that means nothing after a restart.
  void leaveUnflushed() { flushed_ = false; }
  // Has the flush of what the process wrote sync the file and keep it
  // under `copy` too (written_file_systems.h), for a file put in place
  // without sync().
  void keepFlushedAs(const std::string& copy) { keptAs_ = copy; }

  int fd() const { return fd_; }
  // A binary stdio stream on the file, made on first use; commit and discard close it.
  FILE* stream();
  const std::string& target() const { return target_; }

  // Forces the data to the disk, for files that must survive a power loss.
  // Called just before commit (nothing written between), it spares the file
  // a second fsync in the flush of what the process wrote: only its name
  // is flushed there.
  int sync();
  // Closes the file and puts it in place. 0, or the errno value of the step
  // that failed; the target is unchanged then and the new file gone.
  int commit();
  // Closes and removes the new file; nothing happens to the target.
  void discard();
  // Puts the file in place at once and hands its descriptor to the caller,
  // who goes on writing and closes it: for a file such as a log, which is
  // to be as complete as its writes at every moment. 0 with *fd set, or the
  // errno value (the target unchanged, the new file gone).
  int publish(int* fd);

 private:
  // Closes the descriptor (through the stream when there is one); 0 or errno.
  int closeFile();
  // Links the unnamed file under `name`: 0 or errno (EEXIST when the name is taken).
  int linkAs(const std::string& name);
  int giveName();
  // Notes the file in place for the flush of what the process wrote.
  void noteWritten() const;

  std::string target_;
  std::string named_;  // the temporary name, once the file has one
  int fd_ = -1;
  FILE* stream_ = nullptr;
  bool mayMove_ = false;  // named while small, to move into an unnamed file
  bool flushed_ = true;
  bool synced_ = false;  // by sync()
  std::string keptAs_;
};

}  // namespace hostio
