// Finds, for each position of the input in turn, the longest earlier match
// that the format can code, within the window and the current file. The
// positions of the window are kept in binary search trees, one per hash of
// their first three bytes, ordered by the bytes that follow (up to the
// longest match the format codes) and with the newest position at the root,
// so a search walks only from the nearest neighbours in that order and finds
// the longest match exactly, unless a tree is deeper than the depth allowed.
#pragma once

#include <cstdint>
#include <vector>

namespace lzss {

// Small, as the parser keeps one per position of a block.
struct Match {
  uint16_t length = 0;    // 0 when there is no match of kMinMatch bytes or more
  uint16_t distance = 0;  // bytes back from the position, 1 to kMaxDistance
};

class MatchFinder {
 public:
  // `depth` bounds the tree nodes looked at per position; a search cut short
  // may miss the longest match, which only very repetitive data reaches.
  explicit MatchFinder(int depth);

  // `data` points at the byte of absolute offset `base`; it must hold every
  // byte from kMaxDistance before the first position asked for up to `end`,
  // plus 8 bytes of padding.
  void setData(const uint8_t* data, uint64_t base, uint64_t end) {
    data_ = data;
    base_ = base;
    end_ = end;
  }

  // Forgets every position: the next one entered is `offset`.
  void reset(uint64_t offset);

  // Enters every position from the last one entered up to `offset`, exclusive.
  void insertUpTo(uint64_t offset);

  // The longest match at `offset`, which must be the next position to enter;
  // enters it.
  Match findAndInsert(uint64_t offset);

 private:
  // Enters `offset`; returns its longest match when `find` is set.
  template <bool find>
  Match walk(uint64_t offset);

  const uint8_t* at(uint64_t offset) const { return data_ + (offset - base_); }
  // Entries hold offset - origin_ + 1, 0 for none: 32 bits keep the tables
  // small enough for the cache. The data entered between two Resets must
  // therefore stay below 4 GiB.
  uint32_t entry(uint64_t offset) const { return static_cast<uint32_t>(offset - origin_ + 1); }

  int depth_;
  std::vector<uint32_t> head_;  // per hash of three bytes: the root of its tree, the newest position
  std::vector<uint32_t> tree_;  // per position modulo the ring: its smaller and its greater child
  uint64_t origin_ = 0;
  const uint8_t* data_ = nullptr;
  uint64_t base_ = 0;
  uint64_t end_ = 0;
  uint64_t inserted_ = 0;  // positions below this are in the trees
};

}  // namespace lzss
