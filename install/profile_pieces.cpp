#include "install/profile_pieces.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

bool ProfilePieces::open(std::FILE* file) {
  file_ = file;
  block_.reset(new (std::nothrow) char[kBlock]);
  at_ = end_ = 0;
  done_ = false;
  return block_ != nullptr;
}

bool ProfilePieces::refill() {
  if (done_) return false;
  at_ = 0;
  end_ = std::fread(block_.get(), 1, kBlock, file_);
  // What came before a failed read still counts, as it would for fgets.
  done_ = end_ == 0 || std::ferror(file_);
  return end_ > 0;
}

bool ProfilePieces::next(char* piece) {
  size_t length = 0;
  bool stopped = false;
  while (length < kPiece - 1) {
    if (at_ == end_ && !refill()) {
      stopped = true;
      break;
    }
    const char* from = block_.get() + at_;
    size_t room = std::min(kPiece - 1 - length, end_ - at_);
    const void* lineFeed = std::memchr(from, '\n', room);
    size_t taken = lineFeed ? size_t(static_cast<const char*>(lineFeed) - from) + 1 : room;
    std::memcpy(piece + length, from, taken);
    length += taken;
    at_ += taken;
    if (lineFeed) break;
  }
  if (length == 0 || (stopped && std::ferror(file_))) return false;
  piece[length] = '\0';
  return true;
}
