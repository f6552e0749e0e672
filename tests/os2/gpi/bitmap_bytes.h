// Builds OS/2 bitmap files byte by byte, so that tests can make well-formed
// ones and then break exactly one field.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gpitest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets of fields in a file made by bitmap2().
constexpr size_t kOffBits = 10;
constexpr size_t kCbFix = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kPlanes = 26;
constexpr size_t kBitCount = 28;
constexpr size_t kCompression = 30;
constexpr size_t kImageSize = 34;
constexpr size_t kColorsUsed = 46;
constexpr size_t kTableStart = 78;

// A "BM" file with a 64-byte header, a colour table of `palette` (0xRRGGBB,
// 4-byte entries) and `bits` after it.
inline Bytes bitmap2(uint32_t width, uint32_t height, uint16_t bitCount, uint32_t compression,
                     const std::vector<uint32_t>& palette, const Bytes& bits, uint16_t type = 0x4D42) {
  Bytes b;
  const uint32_t offBits = 14 + 64 + 4 * static_cast<uint32_t>(palette.size());
  put16(b, type);
  put32(b, offBits + static_cast<uint32_t>(bits.size()));
  put16(b, 0);
  put16(b, 0);
  put32(b, offBits);
  put32(b, 64);
  put32(b, width);
  put32(b, height);
  put16(b, 1);
  put16(b, bitCount);
  put32(b, compression);
  put32(b, static_cast<uint32_t>(bits.size()));
  put32(b, 0);
  put32(b, 0);
  put32(b, static_cast<uint32_t>(palette.size()));
  while (b.size() < 14 + 64) b.push_back(0);
  for (uint32_t rgb : palette) {
    b.push_back(static_cast<uint8_t>(rgb));
    b.push_back(static_cast<uint8_t>(rgb >> 8));
    b.push_back(static_cast<uint8_t>(rgb >> 16));
    b.push_back(0);
  }
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

// A bitmap array of `count` monochrome icons of `size` x `size`, whose
// headers all point at one set of mask bits: a small file whose images
// together have count x size x size pixels.
inline Bytes iconArray(uint32_t count, uint32_t size) {
  constexpr uint32_t kEntry = 14 + 14 + 12 + 2 * 3;  // array header, file header, 1.x header, 2 colours
  const uint32_t bitsAt = count * kEntry;
  Bytes b;
  for (uint32_t i = 0; i < count; ++i) {
    put16(b, 0x4142);  // "BA"
    put32(b, kEntry);
    put32(b, i + 1 < count ? (i + 1) * kEntry : 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0x4349);  // "IC"
    put32(b, kEntry - 14);
    put16(b, 0);
    put16(b, 0);
    put32(b, bitsAt);
    put32(b, 12);
    put16(b, static_cast<uint16_t>(size));
    put16(b, static_cast<uint16_t>(2 * size));
    put16(b, 1);
    put16(b, 1);
    for (uint8_t c : {0, 0, 0, 255, 255, 255}) b.push_back(c);
  }
  const uint32_t rowBytes = (size + 31) / 32 * 4;
  b.resize(b.size() + size_t{rowBytes} * 2 * size, 0);  // XOR 0 below, AND 0 above: black, opaque
  return b;
}

// A file of the installer's resources, empty when it cannot be read.
inline Bytes resourceFile(const std::string& name) {
  const char* source = std::getenv("OS2_TEST_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/install/resources/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace gpitest
