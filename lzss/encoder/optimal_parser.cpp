/*
 * Matches are gathered front to back, costs are summed back to front, and the choices are then
 * followed forward into tokens, which emitTokens packs into bits.
 */
#include "lzss/encoder/optimal_parser.h"

#include "lzss/encoder/format.h"

namespace lzss {

void OptimalParser::parseBlock(MatchFinder& finder, const uint8_t* data, uint64_t base, uint64_t begin,
                               uint64_t end, std::vector<Token>& tokens) {
  const size_t n = static_cast<size_t>(end - begin);
  longest_.resize(n);
  cost_.resize(n + 1);
  choice_.resize(n);

  for (size_t i = 0; i < n; ++i) longest_[i] = finder.findAndInsert(begin + i);

  cost_[n] = 0;
  for (size_t i = n; i-- > 0;) {
    uint32_t best = kLiteralCost + cost_[i + 1];
    uint8_t taken = 1;
    uint32_t longest = longest_[i].length;
    if (longest > n - i) longest = static_cast<uint32_t>(n - i);
    for (uint32_t length = kMinMatch; length <= longest; ++length) {
      uint32_t cost = kMatchCost + cost_[i + length];
      // A tie keeps the earlier choice. Three literals cost 27 bits and a match 19, so a match
      // pays from three bytes on if what follows costs the same.
      if (cost < best) {
        best = cost;
        taken = static_cast<uint8_t>(length);
      }
    }
    cost_[i] = best;
    choice_[i] = taken;
  }

  tokens.clear();
  for (size_t i = 0; i < n;) {
    if (choice_[i] == 1) {
      tokens.push_back({data[begin + i - base], 1});
      i += 1;
    } else {
      // A shortened match keeps the longest one's distance, since its first bytes agree too.
      tokens.push_back({static_cast<uint16_t>(slotOf(begin + i - longest_[i].distance)), choice_[i]});
      i += choice_[i];
    }
  }
}

void emitTokens(const std::vector<Token>& tokens, BitWriter& out) {
  for (const Token& token : tokens) {
    // Byte 0x41 becomes 0x141 in 9 bits; slot 5 with length 4 becomes 81 in 19 bits, its top bit
    // 0.
    if (token.length == 1)
      out.put(0x100u | token.value, kLiteralCost);
    else
      out.put(uint32_t{token.value} << kLengthBits | (token.length - kMinMatch), kMatchCost);
  }
}

}  // namespace lzss
