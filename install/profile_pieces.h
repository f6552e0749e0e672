// The profile engine's reading of a file: the pieces that fgets with a
// buffer of 256 bytes would give, one after the other (up to 255 characters,
// up to and with a line feed), taken from large blocks of the stream so that
// reading costs no call into the stream per piece.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

class ProfilePieces {
 public:
  static constexpr size_t kPiece = 256;  // a piece and its zero

  // False when there is no memory for the block.
  bool open(std::FILE* file);
  // The next piece, with a zero behind it, into `piece` (kPiece bytes). False
  // at the end of the file, or when a read failed (std::ferror tells); as
  // with fgets, the piece a failed read cuts short is not given.
  bool next(char* piece);

 private:
  bool refill();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> block_;
  size_t at_ = 0, end_ = 0;
  bool done_ = false;  // the end was reached or a read failed
};
