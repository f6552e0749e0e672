// Finds, for a position of the input, the longest earlier match that the
// format can code, within the window and the current file. Hash chains over
// four-byte prefixes find the longer matches; three-byte matches, worth
// least, come from the latest position with the same three bytes only.
#pragma once

#include <cstdint>
#include <vector>

namespace lzss {

// Small, as the parser keeps one per position of a block.
struct Match {
  uint16_t length = 0;    // 0 when there is no match of kMinMatch bytes or more
  uint16_t distance = 0;  // bytes back from the position
};

class MatchFinder {
 public:
  // `chainDepth` bounds the candidates looked at per position.
  explicit MatchFinder(int chainDepth);

  // `data` points at the byte of absolute offset `base`; it must hold every
  // byte from kMaxDistance before the first position asked for up to `end`,
  // plus 8 bytes of padding.
  void SetData(const uint8_t* data, uint64_t base, uint64_t end) {
    data_ = data;
    base_ = base;
    end_ = end;
  }

  // Forgets every position: the next one entered is `offset`.
  void Reset(uint64_t offset);

  // Enters every position before `offset` that has three bytes behind it.
  void InsertUpTo(uint64_t offset);

  // The longest match at `offset`, at most `limit` bytes long. Positions
  // before `offset` must have been inserted. `hint` is a distance to try
  // first (the previous position's, as matches run on); 0 for none.
  Match Longest(uint64_t offset, uint32_t limit, uint32_t hint = 0) const;

 private:
  const uint8_t* At(uint64_t offset) const { return data_ + (offset - base_); }
  // Entries hold offset - origin_ + 1, 0 for none: 32 bits keep the tables
  // small enough for the cache. The data entered between two Resets must
  // therefore stay below 4 GiB.
  uint32_t Entry(uint64_t offset) const { return static_cast<uint32_t>(offset - origin_ + 1); }
  uint64_t OffsetOf(uint32_t entry) const { return origin_ + entry - 1; }

  int chainDepth_;
  std::vector<uint32_t> head3_;  // per hash of three bytes: the latest position
  std::vector<uint32_t> head4_;  // per hash of four bytes: the same
  std::vector<uint32_t> chain_;  // per window slot: the previous position with the same four-byte hash
  uint64_t origin_ = 0;
  const uint8_t* data_ = nullptr;
  uint64_t base_ = 0;
  uint64_t end_ = 0;
  uint64_t inserted_ = 0;  // positions below this are in the chains
};

}  // namespace lzss
