// Chooses the cheapest sequence of literals and matches for one block. Every
// match costs the same number of bits whatever its position and length, so
// the longest match at each position tells all the matches available there
// (any shorter length at the same position), and a backward pass over the
// block finds the cheapest parse exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzss/encoder/bit_writer.h"
#include "lzss/encoder/match_finder.h"

namespace lzss {

struct Token {
  uint16_t value;  // a literal's byte, or a match's window slot
  uint8_t length;  // 1 for a literal, else the match length
};

class OptimalParser {
 public:
  // Parses the bytes [begin, end) of the finder's data into `tokens`;
  // positions before `begin` must be inserted already.
  void parseBlock(MatchFinder& finder, const uint8_t* data, uint64_t base, uint64_t begin, uint64_t end,
                  std::vector<Token>& tokens);

 private:
  std::vector<Match> longest_;
  std::vector<uint32_t> cost_;   // bits from a position to the block's end
  std::vector<uint8_t> choice_;  // 1 for a literal, else the match length taken
};

// Writes tokens in the format's bit layout.
void emitTokens(const std::vector<Token>& tokens, BitWriter& out);

}  // namespace lzss
