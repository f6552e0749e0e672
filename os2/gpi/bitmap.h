// A decoded bitmap: its size, its colour depth as stored, and its pixels as
// 0xAARRGGBB, rows from the bottom up as PM stores them (row 0 is the bottom
// line). Alpha is 0xFF for an opaque pixel and 0 for a transparent one (the
// transparent parts of an icon); plain bitmaps are opaque throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "os2/os2def.h"

namespace os2::gpi {

constexpr uint32_t kOpaque = 0xFF000000u;

class Bitmap {
 public:
  Bitmap() = default;
  // Every pixel starts as `fill`.
  Bitmap(ULONG width, ULONG height, USHORT bitCount, uint32_t fill = kOpaque);
  // These pixels (width x height of them, bottom row first).
  Bitmap(ULONG width, ULONG height, USHORT bitCount, std::vector<uint32_t> pixels)
      : width_(width), height_(height), bitCount_(bitCount), pixels_(std::move(pixels)) {
    pixels_.resize(static_cast<size_t>(width) * height, kOpaque);
  }

  ULONG width() const { return width_; }
  ULONG height() const { return height_; }
  // Bits per pixel of the stored image (1, 4, 8 or 24), planes always 1.
  USHORT bitCount() const { return bitCount_; }

  // x from the left, y from the bottom; both must be inside.
  uint32_t pixel(ULONG x, ULONG y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void setPixel(ULONG x, ULONG y, uint32_t argb) { pixels_[static_cast<size_t>(y) * width_ + x] = argb; }
  const uint32_t* row(ULONG y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

 private:
  ULONG width_ = 0;
  ULONG height_ = 0;
  USHORT bitCount_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace os2::gpi
