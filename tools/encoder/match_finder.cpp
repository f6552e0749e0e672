/*
 * Keeps positions with the same three-byte hash in chains, newest first, and walks them for the
 * longest match. head_ starts a chain and chain_ links each position to the one before it. Both
 * store offset + 1, so that 0 can end a chain.
 */
#include "tools/encoder/match_finder.h"

#include <bit>
#include <cstring>

#include "tools/encoder/format.h"

namespace lzss {

namespace {

constexpr int kHashBits = 16;

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Length of the common prefix of a and b, at most limit (limit <= kMaxMatch).
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit) {
    uint64_t diff = Load64(a + n) ^ Load64(b + n);
    if (diff != 0) {
      // In little-endian order the lowest set bit lies in the first differing byte: bit 19 means 2
      // equal bytes.
      n += static_cast<uint32_t>(std::countr_zero(diff) / 8);
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "CommonLength counts bytes from the low end");

MatchFinder::MatchFinder(int chainDepth)
    : chainDepth_(chainDepth), head_(size_t{1} << kHashBits, 0), chain_(kWindowSize, 0) {}

uint32_t MatchFinder::HashAt(uint64_t offset) const {
  const uint8_t* p = data_ + (offset - base_);
  uint32_t v = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

void MatchFinder::InsertUpTo(uint64_t offset) {
  // The last two positions before end_ lack three bytes and wait until SetData moves end_ on. With
  // end_ at 100, 97 is the last one entered.
  for (; inserted_ < offset && inserted_ + kMinMatch <= end_; ++inserted_) {
    uint32_t h = HashAt(inserted_);
    chain_[inserted_ & kWindowMask] = head_[h];
    head_[h] = inserted_ + 1;
  }
}

Match MatchFinder::Longest(uint64_t offset, uint32_t limit) const {
  Match best;
  if (offset >= end_) return best;
  if (offset + limit > end_) limit = static_cast<uint32_t>(end_ - offset);
  if (limit < kMinMatch) return best;
  const uint8_t* here = data_ + (offset - base_);
  uint32_t bestLength = kMinMatch - 1;
  uint64_t candidate = head_[HashAt(offset)];
  for (int depth = chainDepth_; candidate != 0 && depth > 0; --depth) {
    uint64_t from = candidate - 1;
    uint64_t distance = offset - from;
    // Older candidates are farther still, and their chain_ slots may have been reused.
    if (distance > kMaxDistance) break;
    candidate = chain_[from & kWindowMask];
    if (SlotOf(from) == 0) continue;  // slot 0 cannot be coded
    const uint8_t* there = data_ + (from - base_);
    // A longer match must also agree at this index, so one byte rules out most candidates cheaply.
    if (there[bestLength] != here[bestLength]) continue;
    uint32_t length = CommonLength(here, there, limit);
    // Equal lengths do not replace the best, so the nearest match wins.
    if (length > bestLength) {
      bestLength = length;
      best = {length, static_cast<uint32_t>(distance)};
      if (length == limit) break;
    }
  }
  return best;
}

}  // namespace lzss
