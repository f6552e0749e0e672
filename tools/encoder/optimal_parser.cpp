/*
 * Encodes a block at the lowest total cost: one pass records the longest match at each position, a
 * second runs backwards to find the cheapest way from there to the block's end, and a third
 * follows those choices and writes the codes.
 */
#include "tools/encoder/optimal_parser.h"

#include "tools/encoder/format.h"

namespace lzss {

void OptimalParser::CodeBlock(MatchFinder& finder, const uint8_t* data, uint64_t base, uint64_t begin,
                              uint64_t end, BitWriter& out) {
  const size_t n = static_cast<size_t>(end - begin);
  longest_.resize(n);
  cost_.resize(n + 1);
  choice_.resize(n);

  for (size_t i = 0; i < n; ++i) {
    finder.InsertUpTo(begin + i);
    longest_[i] = finder.Longest(begin + i, kMaxMatch);
  }

  cost_[n] = 0;
  for (size_t i = n; i-- > 0;) {
    uint32_t best = kLiteralCost + cost_[i + 1];
    uint8_t taken = 1;
    uint32_t longest = longest_[i].length;
    if (longest > n - i) longest = static_cast<uint32_t>(n - i);
    for (uint32_t length = kMinMatch; length <= longest; ++length) {
      uint32_t cost = kMatchCost + cost_[i + length];
      if (cost < best) {
        best = cost;
        taken = static_cast<uint8_t>(length);
      }
    }
    cost_[i] = best;
    choice_[i] = taken;
  }

  for (size_t i = 0; i < n;) {
    if (choice_[i] == 1) {
      out.Put(0x100u | data[begin + i - base], kLiteralCost);
      i += 1;
    } else {
      // A chosen length below the longest one keeps its distance, since the start of a match is a
      // match too.
      uint32_t slot = SlotOf(begin + i - longest_[i].distance);
      out.Put(slot << kLengthBits | (choice_[i] - kMinMatch), kMatchCost);
      i += choice_[i];
    }
  }
}

}  // namespace lzss
