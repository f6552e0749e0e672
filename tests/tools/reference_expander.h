// A plain expander written straight from the format's description, one bit at
// a time, to check the compressor independently of the installer's code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lzss::testing {

class ReferenceExpander {
 public:
  // The window a run starts with; a later file of the same run sees what an
  // earlier one left there.
  explicit ReferenceExpander(uint8_t fill = 0) : window_(16384, fill) {}

  // The expanded bytes, or nothing when the stream ends before its end token.
  std::optional<std::vector<uint8_t>> expand(std::span<const uint8_t> in) {
    in_ = in;
    bit_ = 0;
    std::vector<uint8_t> out;
    uint32_t at = 1;
    for (;;) {
      auto flag = bits(1);
      if (!flag) return std::nullopt;
      if (*flag == 1) {
        auto byte = bits(8);
        if (!byte) return std::nullopt;
        emit(static_cast<uint8_t>(*byte), out, at);
        continue;
      }
      auto position = bits(14);
      if (!position) return std::nullopt;
      if (*position == 0) return out;
      auto code = bits(4);
      if (!code) return std::nullopt;
      for (uint32_t i = 0; i < *code + 3; ++i) emit(window_[(*position + i) % 16384], out, at);
    }
  }

 private:
  void emit(uint8_t byte, std::vector<uint8_t>& out, uint32_t& at) {
    out.push_back(byte);
    window_[at] = byte;
    at = (at + 1) % 16384;
  }

  std::optional<uint32_t> bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit_) {
      if (bit_ / 8 >= in_.size()) return std::nullopt;
      value = value << 1 | ((in_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    }
    return value;
  }

  std::vector<uint8_t> window_;
  std::span<const uint8_t> in_;
  size_t bit_ = 0;
};

}  // namespace lzss::testing
