// SHA-256 of what the platform writes for an installation (nettle's).
#pragma once

#include <cstddef>
#include <string>

namespace os2::dos {

// The SHA-256 of bytes given piece by piece, as 64 lower-case hex digits.
class ContentDigest {
 public:
  ContentDigest();
  ~ContentDigest();
  ContentDigest(const ContentDigest&) = delete;
  ContentDigest& operator=(const ContentDigest&) = delete;

  void add(const void* bytes, size_t count);
  std::string hex();

 private:
  struct State;
  State* state_;
};

// The SHA-256 of the content of the file open as `fd`, read from its start
// (a file just written is in the page cache): its first `size` bytes, or
// all of it when -1. False when it cannot be read.
bool digestOfDescriptor(int fd, std::string* sha256, long long size = -1);

}  // namespace os2::dos
