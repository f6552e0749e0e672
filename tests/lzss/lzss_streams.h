// Compressed streams written token by token, and a plain bit-by-bit decoder
// that follows the format's description literally, for comparing with the
// installer's decoder.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TokenStream {
 public:
  TokenStream& bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (used_ % 8)));
      ++used_;
    }
    return *this;
  }
  TokenStream& literal(uint8_t byte) { return bits(1, 1).bits(byte, 8); }
  TokenStream& match(uint32_t position, uint32_t length) {
    return bits(0, 1).bits(position, 14).bits(length - 3, 4);
  }
  TokenStream& end() { return bits(0, 1).bits(0, 14); }
  TokenStream& text(const std::string& literals) {
    for (char c : literals) literal(static_cast<uint8_t>(c));
    return *this;
  }

  // The stream, its last byte padded with zero bits.
  const std::string& bytes() const { return bytes_; }
  size_t bitCount() const { return used_; }

 private:
  std::string bytes_;
  size_t used_ = 0;
};

class ReferenceDecoder {
 public:
  // Decodes from bit `start` of `in`, appending to `out`; the window carries
  // over between calls as the installer's does. Returns the bit after the end
  // token, or 0 when the input ends first.
  size_t decode(const std::string& in, std::string& out, size_t start = 0) {
    size_t at = start;
    auto take = [&](int count, uint32_t& value) {
      value = 0;
      for (int i = 0; i < count; ++i, ++at) {
        if (at >= 8 * in.size()) return false;
        value = value << 1 | ((static_cast<uint8_t>(in[at / 8]) >> (7 - at % 8)) & 1);
      }
      return true;
    };
    uint32_t position = 1;
    for (;;) {
      uint32_t flag, value;
      if (!take(1, flag)) return 0;
      if (flag) {
        if (!take(8, value)) return 0;
        put(static_cast<uint8_t>(value), position, out);
        continue;
      }
      if (!take(14, value)) return 0;
      if (value == 0) return at;
      uint32_t code;
      if (!take(4, code)) return 0;
      for (uint32_t i = 0; i < code + 3; ++i) put(window_[(value + i) % 16384], position, out);
    }
  }

 private:
  void put(uint8_t byte, uint32_t& position, std::string& out) {
    out.push_back(static_cast<char>(byte));
    window_[position] = byte;
    position = (position + 1) % 16384;
  }

  std::array<uint8_t, 16384> window_{};
};
