/*
 * Packs 0x00RRGGBB pixels into whatever true-colour layout an X image has. A row whose layout
 * already matches is copied whole; otherwise each pixel is encoded through the masks and written
 * byte by byte in the image's order.
 */
#include "os2/drivers/x11_pixels.h"

#include <bit>
#include <cstring>

namespace os2::drivers {
namespace {

// One 8-bit channel scaled to a mask's width and moved to its place.
uint32_t place(uint32_t channel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  // Keeps the channel's top bits: for mask 0xF800 (shift 11, width 5), 0xFF becomes 31 and then
  // 0xF800.
  uint32_t value = width >= 8 ? channel << (width - 8) : channel >> (8 - width);
  return uint32_t((value << shift) & mask);
}

bool hostIsLittleEndian() { return std::endian::native == std::endian::little; }

}  // namespace

bool PixelFormat::isScreenLayout() const {
  return bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF &&
         mostSignificantFirst != hostIsLittleEndian();
}

uint32_t PixelFormat::encode(uint32_t rgb) const {
  return place((rgb >> 16) & 0xFF, redMask) | place((rgb >> 8) & 0xFF, greenMask) |
         place(rgb & 0xFF, blueMask);
}

void convertRow(const PixelFormat& format, const uint32_t* rgb, size_t count, unsigned char* out) {
  if (format.isScreenLayout()) {
    std::memcpy(out, rgb, count * 4);
    return;
  }
  const int bytes = format.bitsPerPixel / 8;
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = format.encode(rgb[i]);
    for (int b = 0; b < bytes; ++b) {
      // With 3 bytes the shifts run 16, 8, 0 when the most significant comes first, else 0, 8, 16.
      int shift = format.mostSignificantFirst ? 8 * (bytes - 1 - b) : 8 * b;
      out[b] = static_cast<unsigned char>(value >> shift);
    }
    out += bytes;
  }
}

}  // namespace os2::drivers
