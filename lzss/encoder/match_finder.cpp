#include "lzss/encoder/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lzss/encoder/format.h"

namespace lzss {

namespace {

constexpr int kHashBits = 16;
// Tree nodes live in a ring of positions; it must outlast the window.
constexpr uint32_t kRingSize = 2 * kWindowSize;
constexpr uint32_t kRingMask = kRingSize - 1;
static_assert(kRingSize > kMaxDistance);

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t hash3(const uint8_t* p) { return ((load32(p) & 0xFFFFFF) * 2654435761u) >> (32 - kHashBits); }

// Length of the common prefix of a and b from `known` on, at most limit (limit <= kMaxMatch).
uint32_t commonLength(const uint8_t* a, const uint8_t* b, uint32_t known, uint32_t limit) {
  uint32_t n = known;
  while (n < limit) {
    uint64_t diff = load64(a + n) ^ load64(b + n);
    if (diff != 0) {
      n += static_cast<uint32_t>(std::countr_zero(diff) / 8);
      return n < limit ? n : limit;
    }
    n += 8;
  }
  return limit;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "commonLength counts bytes from the low end");

MatchFinder::MatchFinder(int depth)
    : depth_(depth), head_(size_t{1} << kHashBits, 0), tree_(size_t{2} * kRingSize, 0) {}

void MatchFinder::reset(uint64_t offset) {
  std::fill(head_.begin(), head_.end(), 0);
  origin_ = offset;
  inserted_ = offset;
}

void MatchFinder::insertUpTo(uint64_t offset) {
  while (inserted_ < offset) walk<false>(inserted_);
}

Match MatchFinder::findAndInsert(uint64_t offset) {
  insertUpTo(offset);
  return walk<true>(offset);
}

// The new position becomes the root of its tree: the walk from the old root
// splits the tree into the positions whose bytes sort below the new one's
// (hung on its smaller side) and those above (its greater side). Every node is
// newer than the nodes below it, so the first one too far back ends the walk,
// and everything under it is dropped. A node whose bytes equal the new ones
// for the longest codable length is replaced by the new position, which is
// nearer and takes over its children.
template <bool find>
Match MatchFinder::walk(uint64_t offset) {
  Match best;
  inserted_ = offset + 1;
  if (offset + kMinMatch > end_) return best;  // too near the end to start a match
  const uint32_t limit = static_cast<uint32_t>(std::min<uint64_t>(kMaxMatch, end_ - offset));
  const uint8_t* here = at(offset);
  uint32_t& root = head_[hash3(here)];
  uint32_t candidate = root;
  root = entry(offset);
  const uint32_t self = entry(offset);
  uint32_t* smaller = &tree_[2 * (offset & kRingMask)];  // where the next node below ours hangs
  uint32_t* greater = smaller + 1;                       // where the next node above ours hangs
  uint32_t smallerLength = 0, greaterLength = 0;         // bytes those nodes share with ours
  uint32_t bestLength = kMinMatch - 1;
  for (int depth = depth_;; --depth) {
    uint32_t distance = self - candidate;
    if (candidate == 0 || distance > kMaxDistance || depth == 0) {
      *smaller = *greater = 0;
      break;
    }
    uint64_t from = offset - distance;
    uint32_t* children = &tree_[2 * (from & kRingMask)];
    const uint8_t* there = at(from);
    uint32_t length = commonLength(here, there, std::min(smallerLength, greaterLength), limit);
    if (find && length > bestLength && slotOf(from) != 0) {  // slot 0 cannot be coded
      bestLength = length;
      best = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    }
    if (length == limit) {
      *smaller = children[0];
      *greater = children[1];
      break;
    }
    if (there[length] < here[length]) {
      *smaller = candidate;
      smaller = children + 1;
      smallerLength = length;
      candidate = *smaller;
    } else {
      *greater = candidate;
      greater = children;
      greaterLength = length;
      candidate = *greater;
    }
  }
  return best;
}

}  // namespace lzss
