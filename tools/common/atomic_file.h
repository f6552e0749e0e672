// An output file that appears under its name only when it is complete: it is
// written as a temporary file beside the target and renamed into place.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace tools {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { Discard(); }

  // Creates the temporary file; false, with the reason in `error`, when it cannot.
  bool Open(const std::filesystem::path& target, std::string& error);
  std::FILE* stream() const { return stream_; }

  // Flushes the data to the disk and renames the file into place.
  bool Commit(std::string& error);
  // Removes the temporary file, if it is still there.
  void Discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace tools
