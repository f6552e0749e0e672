// Packs bit fields into bytes, most significant bit first, in the installer's
// bit order: fields follow each other with no alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzss {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Appends the low `count` bits of `value` (count 1 to 32).
  void put(uint32_t value, int count) {
    pending_ = (pending_ << count) | (value & (count == 32 ? ~0u : (1u << count) - 1));
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
      pendingBits_ -= 8;
      out_.push_back(static_cast<uint8_t>(pending_ >> pendingBits_));
    }
  }

  // Appends the first `bitCount` bits of `bytes`, most significant first.
  void append(const std::vector<uint8_t>& bytes, uint64_t bitCount) {
    const size_t whole = static_cast<size_t>(bitCount / 8);
    if (pendingBits_ == 0) {
      out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
    } else {
      for (size_t i = 0; i < whole; ++i) put(bytes[i], 8);
    }
    if (bitCount % 8) put(bytes[whole] >> (8 - bitCount % 8), static_cast<int>(bitCount % 8));
  }

  // Bits written so far.
  uint64_t bitCount() const { return out_.size() * uint64_t{8} + static_cast<uint64_t>(pendingBits_); }

  // Writes a partial byte, its unused low bits 0.
  void finish() {
    if (pendingBits_ > 0) out_.push_back(static_cast<uint8_t>(pending_ << (8 - pendingBits_)));
    pendingBits_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
  int pendingBits_ = 0;
};

}  // namespace lzss
