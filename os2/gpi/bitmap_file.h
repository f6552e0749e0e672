// OS/2 bitmap files and resources: a BITMAPFILEHEADER2 ("BM", the size, the
// hot spot and the offset of the bits), an information header of the 1.x
// form (12 bytes) or the 2.x form (16 to 64 bytes), the colour table (3-byte
// entries after a 1.x header, 4-byte after a 2.x one), then the bits:
// uncompressed rows padded to 4 bytes, or RLE8. Rows go from the bottom up.
//
// Every size and offset is checked against the data: a malformed file gives
// false and a one-line reason, never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/gpi/bitmap.h"
#include "os2/os2def.h"

namespace os2::gpi {

// A bitmap as stored: per pixel the colour index (up to 8 bits per pixel)
// or the 0x00RRGGBB value (24 bits per pixel), bottom row first; an RLE8
// image keeps its indices as bytes (`indices`, `values` empty).
struct StoredImage {
  USHORT type = 0;  // "BM", "IC", "CI", "PT", "CP" as a little-endian USHORT
  ULONG width = 0;
  ULONG height = 0;
  USHORT bitCount = 0;
  POINTL hotspot{};
  std::vector<uint32_t> palette;  // 0x00RRGGBB per index
  std::vector<uint32_t> values;
  std::vector<uint8_t> indices;
  size_t headerEnd = 0;  // offset just past the information header and colour table

  Bitmap toBitmap() const;  // opaque; an index past the palette is black
};

// The file header type codes.
constexpr USHORT kTypeBitmap = 0x4D42;        // "BM"
constexpr USHORT kTypeArray = 0x4142;         // "BA"
constexpr USHORT kTypeIcon = 0x4349;          // "IC"
constexpr USHORT kTypeColorIcon = 0x4943;     // "CI"
constexpr USHORT kTypePointer = 0x5450;       // "PT"
constexpr USHORT kTypeColorPointer = 0x5043;  // "CP"

// An array header ("BA") stands in front of each image of an array.
constexpr size_t kArrayHeaderSize = 14;

// Reads the bitmap whose file header starts at `offset` of `file`; its bits
// are at the header's offset from the start of `file`.
bool readStoredImage(std::span<const uint8_t> file, size_t offset, StoredImage* image, std::string* error);

// The same without decoding the bits: the sizes, the colour table, and
// whether the bits are there (the whole rows of an uncompressed image).
bool readStoredHeader(std::span<const uint8_t> file, size_t offset, StoredImage* image, std::string* error);

// A whole bitmap file or "BM" resource.
bool decodeBitmap(std::span<const uint8_t> file, Bitmap* bitmap, std::string* error);

}  // namespace os2::gpi
