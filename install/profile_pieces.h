// The profile engine's reading of a file: the pieces that fgets with a
// buffer of 256 bytes would give, one after the other (up to 255 characters,
// up to and with a line feed), taken from large blocks of the stream so that
// reading costs no call into the stream per piece, and handed out where they
// lie in the block, so that they need not be copied.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class ProfilePieces {
 public:
  static constexpr size_t kPiece = 256;  // a piece and its zero
  // Bytes that may be read behind a piece: a search of it reads whole
  // groups of 16.
  static constexpr size_t kSlack = 16;

  // The first `c` among the `length` bytes at `from`, or null. Lines are
  // short, and a search of 16 bytes at a time that the compiler sees
  // through costs less than a call; it reads up to kSlack - 1 bytes past
  // them, which must be readable (a piece's are).
  static const char* find(const char* from, size_t length, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (size_t at = 0; at < length; at += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      if (unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) {
        size_t where = at + size_t(__builtin_ctz(found));
        return where < length ? from + where : nullptr;
      }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, c, length));
#endif
  }

  // The bytes fgets would store, without its zero; valid until the next
  // call, and the caller's to change until then.
  struct Piece {
    char* text;
    size_t length;
    bool hasZero;  // a zero byte among them: for fgets' caller, the text ends there
  };

  // False when there is no memory for the block.
  bool open(std::FILE* file);
  // The next piece. False at the end of the file, or when a read failed
  // (std::ferror tells); as with fgets, the piece a failed read cuts short
  // is not given.
  bool next(Piece& piece) {
    // Most pieces lie whole in the block, without a zero byte: they take
    // a search for the line feed and no more.
    char* from = block_.get() + at_;
    size_t room = end_ - at_ < kPiece - 1 ? end_ - at_ : kPiece - 1;
    const char* lineFeed = room ? find(from, room, '\n') : nullptr;
    size_t taken = lineFeed ? size_t(lineFeed - from) + 1 : room;
    if ((lineFeed || taken == kPiece - 1) && zero_ >= at_ + taken) {
      at_ += taken;
      piece = {from, taken, false};
      return true;
    }
    return nextOfAnyKind(piece);
  }

 private:
  bool nextOfAnyKind(Piece& piece);
  bool refill();
  void findZero();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> block_;
  size_t at_ = 0, end_ = 0;
  size_t zero_ = 0;               // the next zero byte at or after at_, or end_
  char joined_[kPiece + kSlack];  // a piece that two blocks share
  bool done_ = false;             // the end was reached or a read failed
};
