#include "lzss/encoder/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lzss/encoder/format.h"

namespace lzss {

namespace {

constexpr int kHash3Bits = 14;
constexpr int kHash4Bits = 16;

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t Hash3(const uint8_t* p) { return ((Load32(p) & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits); }
uint32_t Hash4(const uint8_t* p) { return (Load32(p) * 2654435761u) >> (32 - kHash4Bits); }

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
    : chainDepth_(chainDepth),
      head3_(size_t{1} << kHash3Bits, 0),
      head4_(size_t{1} << kHash4Bits, 0),
      chain_(kWindowSize, 0) {}

void MatchFinder::Reset(uint64_t offset) {
  std::fill(head3_.begin(), head3_.end(), 0);
  std::fill(head4_.begin(), head4_.end(), 0);
  std::fill(chain_.begin(), chain_.end(), 0);
  origin_ = offset;
  inserted_ = offset;
}

// The last positions before the end of the data, with fewer than four bytes
// behind them, only enter the three-byte table.
void MatchFinder::InsertUpTo(uint64_t offset) {
  for (; inserted_ < offset && inserted_ + kMinMatch <= end_; ++inserted_) {
    const uint8_t* p = At(inserted_);
    head3_[Hash3(p)] = Entry(inserted_);
    if (inserted_ + 4 > end_) continue;  // no fourth byte yet
    uint32_t h = Hash4(p);
    chain_[inserted_ & kWindowMask] = head4_[h];
    head4_[h] = Entry(inserted_);
    __builtin_prefetch(&head4_[Hash4(p + 1)]);  // the next lookup's chain head; padding covers p + 4
  }
}

Match MatchFinder::Longest(uint64_t offset, uint32_t limit, uint32_t hint) const {
  Match best;
  if (offset >= end_) return best;
  if (offset + limit > end_) limit = static_cast<uint32_t>(end_ - offset);
  if (limit < kMinMatch) return best;
  const uint8_t* here = At(offset);
  uint32_t bestLength = kMinMatch - 1;
  auto consider = [&](uint64_t from) {
    uint64_t distance = offset - from;
    if (SlotOf(from) == 0) return;  // slot 0 cannot be coded
    const uint8_t* there = At(from);
    if (there[bestLength] != here[bestLength]) return;
    uint32_t length = CommonLength(here, there, limit);
    if (length > bestLength) {
      bestLength = length;
      best = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    }
  };
  if (hint != 0 && hint <= offset - origin_) {
    consider(offset - hint);
    if (bestLength == limit) return best;
  }
  uint32_t candidate = limit >= 4 ? head4_[Hash4(here)] : 0;
  for (int depth = chainDepth_; candidate != 0 && depth > 0 && bestLength < limit; --depth) {
    uint64_t from = OffsetOf(candidate);
    if (offset - from > kMaxDistance) break;
    candidate = chain_[from & kWindowMask];
    consider(from);
  }
  if (best.length == 0) {
    uint32_t latest = head3_[Hash3(here)];
    if (latest != 0 && offset - OffsetOf(latest) <= kMaxDistance) consider(OffsetOf(latest));
  }
  return best;
}

}  // namespace lzss
