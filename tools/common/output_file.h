// A tool's output file. A regular file (or a symbolic link, which is
// replaced, never written through) at the target is replaced only when the
// output is complete: it is written as a new file beside the target
// (hostio/replacement_file.h). A FIFO or a character device at the target is
// written into directly and stays what it is, also through a link (as
// /dev/stdout is); anything else is refused.
//
// Before a replacement is put in place its data is flushed to the disk
// (fsync), so that after a power loss the name holds either the old content or
// the new. A caller may ask for the flush only where there is old content to
// lose: a name that held nothing may then, after a power loss, hold an empty
// or partial file, as the output of most command-line programs may.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "hostio/replacement_file.h"

namespace tools {

enum class Durability {
  kAlways,         // every replacement flushed before it is put in place
  kWhenReplacing,  // only one that replaces a file or a link at the name
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Opens the output; false, with one line naming the file and the reason in `error` (when given), when it
  // cannot.
  bool open(const std::filesystem::path& target, std::string* error,
            Durability durability = Durability::kAlways);
  std::FILE* stream() const { return stream_; }
  // Whether commit will flush the data to the disk.
  bool flushes() const { return flush_ && direct_ == nullptr; }

  // Flushes the data to the disk (as the durability asks) and puts the file in place.
  bool commit(std::string* error);
  // Removes the new file, if there is one; a FIFO or a device keeps what it was given.
  void discard();

 private:
  std::filesystem::path target_;
  hostio::ReplacementFile replacement_;
  std::FILE* direct_ = nullptr;  // the FIFO or device written into
  std::FILE* stream_ = nullptr;
  bool flush_ = true;  // whether the replacement is flushed to the disk before it is put in place
};

}  // namespace tools
