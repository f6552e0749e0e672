// An output stream over the descriptor of an open file that has the system
// start putting each few MiB on the disk as soon as they are written, so the
// flush to the disk before the output is renamed into place finds little left
// to do and the disk works while the program computes.
#pragma once

#include <sys/types.h>

#include <cstdio>

namespace tools {

class EarlyWriteback {
 public:
  // Writes to the descriptor of `file`, which must not be written through
  // its own buffer meanwhile. stream() is nullptr when the stream cannot be
  // made, or `file` is nullptr; the caller then writes to its file.
  explicit EarlyWriteback(std::FILE* file);
  EarlyWriteback(const EarlyWriteback&) = delete;
  EarlyWriteback& operator=(const EarlyWriteback&) = delete;
  ~EarlyWriteback();

  std::FILE* stream() const { return stream_; }

 private:
  static ssize_t Write(void* cookie, const char* data, size_t size);

  int fd_;
  std::FILE* stream_ = nullptr;
  off_t written_ = 0;  // bytes written
  off_t started_ = 0;  // bytes whose writing to the disk has been started
};

}  // namespace tools
