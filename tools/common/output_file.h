// A tool's output file. A regular file (or a symbolic link, which is
// replaced, never written through) at the target is replaced only when the
// output is complete: it is written as a new file beside the target
// (hostio/replacement_file.h). A FIFO or a character device at the target is
// written into directly and stays what it is; anything else is refused.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "hostio/replacement_file.h"

namespace tools {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Opens the output; false, with one line naming the file and the reason in `error`, when it cannot.
  bool Open(const std::filesystem::path& target, std::string& error);
  std::FILE* stream() const { return stream_; }

  // Flushes the data to the disk and puts the file in place.
  bool Commit(std::string& error);
  // Removes the new file, if there is one; a FIFO or a device keeps what it was given.
  void Discard();

 private:
  std::filesystem::path target_;
  hostio::ReplacementFile replacement_;
  std::FILE* direct_ = nullptr;  // the FIFO or device written into
  std::FILE* stream_ = nullptr;
};

}  // namespace tools
