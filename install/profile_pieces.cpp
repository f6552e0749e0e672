#include "install/profile_pieces.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "os2/memory.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

bool ProfilePieces::open(std::FILE* file) {
  file_ = file;
  block_.reset(new (std::nothrow) char[kBlock + kSlack]);
  at_ = end_ = zero_ = 0;
  done_ = false;
  if (!block_) return false;
  os2::commitMemory(block_.get(), kBlock + kSlack);
  // What a search reads past the text is never taken for a match, but is
  // defined all the same.
  std::memset(block_.get(), 0, kBlock + kSlack);
  std::memset(joined_, 0, sizeof joined_);
  return true;
}

// Zero bytes are rare in a text: one search per block, or per zero byte,
// spares looking for them in every piece.
void ProfilePieces::findZero() {
  const void* zero = std::memchr(block_.get() + at_, '\0', end_ - at_);
  zero_ = zero ? size_t(static_cast<const char*>(zero) - block_.get()) : end_;
}

bool ProfilePieces::refill() {
  if (done_) return false;
  at_ = 0;
  end_ = std::fread(block_.get(), 1, kBlock, file_);
  // What came before a failed read still counts, as it would for fgets.
  done_ = end_ == 0 || std::ferror(file_);
  findZero();
  return end_ > 0;
}

bool ProfilePieces::nextOfAnyKind(Piece& piece) {
  size_t length = 0;
  bool stopped = false, hasZero = false;
  char* text = nullptr;
  while (length < kPiece - 1) {
    if (at_ == end_ && !refill()) {
      stopped = true;
      break;
    }
    char* from = block_.get() + at_;
    size_t room = std::min(kPiece - 1 - length, end_ - at_);
    const void* lineFeed = std::memchr(from, '\n', room);
    size_t taken = lineFeed ? size_t(static_cast<const char*>(lineFeed) - from) + 1 : room;
    if (zero_ < at_ + taken) {
      hasZero = true;
      at_ += taken;
      findZero();
    } else {
      at_ += taken;
    }
    // A piece wholly inside the block is handed out where it is; one that
    // goes on in the next block is joined in a buffer of its own.
    if (length == 0 && (lineFeed || taken == kPiece - 1)) {
      text = from;
      length = taken;
      break;
    }
    std::memcpy(joined_ + length, from, taken);
    text = joined_;
    length += taken;
    if (lineFeed) break;
  }
  if (length == 0 || (stopped && std::ferror(file_))) return false;
  piece = {text, length, hasZero};
  return true;
}
