// SHA-256 of what the platform writes for an installation (nettle's).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// The SHA-256 of a stream's bytes as they are written. The first MiB is
// hashed at once; past it, pieces are copied and hashed on a thread of its
// own, so that a large output costs its writer a copy of its bytes, not
// their hashing (at most two pieces wait; the writer waits beyond that).
class StreamDigest {
 public:
  StreamDigest() = default;
  ~StreamDigest();
  StreamDigest(const StreamDigest&) = delete;
  StreamDigest& operator=(const StreamDigest&) = delete;

  void add(const void* bytes, size_t count);
  // Waits for the pieces handed over.
  std::string hex();

  static constexpr size_t kAtOnce = 1 << 20;

 private:
  void run();
  void stop();

  ContentDigest digest_;  // the thread's, once it runs
  size_t added_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<unsigned char>> pieces_;  // handed over, the one being hashed first
  std::vector<std::vector<unsigned char>> spare_;  // buffers to reuse
  bool hashing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// The SHA-256 of the content of the file open as `fd`, read from its start
// (a file just written is in the page cache): its first `size` bytes, or
// all of it when -1. False when it cannot be read.
bool digestOfDescriptor(int fd, std::string* sha256, long long size = -1);

}  // namespace os2::dos
