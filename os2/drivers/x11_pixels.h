// Pixels of the screen (0x00RRGGBB) in the layout of an X image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os2::drivers {

// How an X image holds a pixel: true-colour masks, bits per pixel (16, 24
// or 32) and the byte order of a pixel in memory.
struct PixelFormat {
  int bitsPerPixel = 32;
  bool mostSignificantFirst = false;
  unsigned long redMask = 0xFF0000, greenMask = 0x00FF00, blueMask = 0x0000FF;

  // True when a screen row can be copied as it is.
  bool isScreenLayout() const;
  // A pixel value of this format for a screen colour.
  uint32_t encode(uint32_t rgb) const;
};

// Converts `count` screen pixels into `out` (`count` pixels of `format`).
void convertRow(const PixelFormat& format, const uint32_t* rgb, size_t count, unsigned char* out);

}  // namespace os2::drivers
