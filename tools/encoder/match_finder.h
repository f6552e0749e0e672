// Finds, for a position of the input, the longest earlier match that the
// format can code: hash chains over three-byte prefixes, limited to the
// window and to the current file.
#pragma once

#include <cstdint>
#include <vector>

namespace lzss {

struct Match {
  uint32_t length = 0;    // 0 when there is no match of kMinMatch bytes or more
  uint32_t distance = 0;  // bytes back from the position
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

  // Enters every position before `offset` that has three bytes behind it.
  void InsertUpTo(uint64_t offset);

  // The longest match at `offset`, at most `limit` bytes long. Positions
  // before `offset` must have been inserted.
  Match Longest(uint64_t offset, uint32_t limit) const;

 private:
  uint32_t HashAt(uint64_t offset) const;

  int chainDepth_;
  std::vector<uint64_t> head_;   // per hash: latest offset + 1, 0 for none
  std::vector<uint64_t> chain_;  // per window slot: the previous offset + 1 with the same hash
  const uint8_t* data_ = nullptr;
  uint64_t base_ = 0;
  uint64_t end_ = 0;
  uint64_t inserted_ = 0;  // positions below this are in the chains
};

}  // namespace lzss
