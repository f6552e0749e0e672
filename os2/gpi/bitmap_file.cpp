/*
 * Decodes OS/2 bitmap data from memory in stages, each of which stops at the first problem with a
 * reason in *error. readHeaders validates the file header, the information header and the colour
 * table, and leaves an InfoHeader plus a span over the bits. readStoredHeader ends there, while
 * readStoredImage goes on to fill `values` or `indices`. StoredImage::toBitmap then turns those
 * into opaque pixels, and decodeBitmap runs the whole path for a single bitmap. The uncompressed
 * pixel loop does no bounds checks of its own, so readHeaders must have succeeded before it runs.
 */
#include "os2/gpi/bitmap_file.h"

#include "os2/gpi.h"
#include "os2/gpi/byte_reader.h"
#include "os2/gpi/rle8.h"

namespace os2::gpi {

namespace {

constexpr ULONG kOldInfoSize = 12;
constexpr ULONG kMinInfoSize2 = 16;
// 4096 x 4096 is exactly 16777216 and still passes; 5000 x 5000 is 25000000 and is refused.
constexpr uint64_t kMaxPixels = 16u << 20;  // far beyond any resource; bounds the memory a header can ask for

// The result is false every time, so a caller can report and return in one expression.
bool fail(std::string* error, const std::string& what) {
  *error = "bitmap: " + what;
  return false;
}

bool isKnownType(USHORT type) {
  return type == kTypeBitmap || type == kTypeIcon || type == kTypeColorIcon || type == kTypePointer ||
         type == kTypeColorPointer;
}

struct InfoHeader {
  ULONG cbFix = 0;
  uint64_t width = 0;
  uint64_t height = 0;
  USHORT planes = 0;
  USHORT bitCount = 0;
  ULONG compression = BCA_UNCOMP;
  ULONG imageSize = 0;
  ULONG colorsUsed = 0;
};

bool readInfoHeader(ByteReader& in, InfoHeader* info, std::string* error) {
  const size_t start = in.offset();
  info->cbFix = in.u32();
  if (info->cbFix == kOldInfoSize) {
    info->width = in.u16();
    info->height = in.u16();
    info->planes = in.u16();
    info->bitCount = in.u16();
  } else if (info->cbFix >= kMinInfoSize2 && info->cbFix <= sizeof(BITMAPINFOHEADER2)) {
    // A 2.x header may stop after any field; the missing ones are 0.
    info->width = in.u32();
    info->height = in.u32();
    info->planes = in.u16();
    info->bitCount = in.u16();
    if (info->cbFix >= 20) info->compression = in.u32();
    if (info->cbFix >= 24) info->imageSize = in.u32();
    if (info->cbFix >= 36) {
      in.skip(8);  // resolution
      info->colorsUsed = in.u32();
    }
    // Each field above is read only when cbFix covers it, so this distance can't go below zero: a
    // 40-byte header has 36 bytes read and 4 skipped. It puts the reader at the colour table.
    in.skip(start + info->cbFix - in.offset());
  } else {
    return fail(error, "information header of " + std::to_string(info->cbFix) + " bytes");
  }
  if (in.failed()) return fail(error, "information header cut short");
  if (info->width == 0 || info->height == 0 || info->width > 0xFFFF || info->height > 0xFFFF ||
      info->width * info->height > kMaxPixels)
    return fail(error, "size " + std::to_string(info->width) + " x " + std::to_string(info->height));
  if (info->planes != 1) return fail(error, std::to_string(info->planes) + " planes");
  const USHORT bits = info->bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    return fail(error, std::to_string(bits) + " bits per pixel");
  if (info->compression == BCA_RLE8 && bits != 8) return fail(error, "RLE8 needs 8 bits per pixel");
  if (info->compression != BCA_UNCOMP && info->compression != BCA_RLE8)
    return fail(error, "compression " + std::to_string(info->compression) + " is not supported");
  return true;
}

bool readPalette(ByteReader& in, const InfoHeader& info, std::vector<uint32_t>* palette, std::string* error) {
  if (info.bitCount > 8) return true;
  const ULONG most = 1u << info.bitCount;
  // Zero means a full table, 16 entries for 4 bits; a 1.x header always lands here, as it has no
  // such field.
  const ULONG count = info.colorsUsed ? info.colorsUsed : most;
  if (count > most)
    return fail(error, std::to_string(count) + " colours for " + std::to_string(info.bitCount) + " bits");
  const bool wide = info.cbFix != kOldInfoSize;  // RGB2 entries carry a fourth byte
  palette->resize(count);
  for (uint32_t& rgb : *palette) {
    const uint32_t blue = in.u8(), green = in.u8(), red = in.u8();
    if (wide) in.u8();
    rgb = (red << 16) | (green << 8) | blue;
  }
  return !in.failed() || fail(error, "colour table cut short");
}

// Rounds a row up to whole 32-bit words: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
// words, 8 bytes.
uint64_t rowBytesOf(const InfoHeader& info) { return (info.width * info.bitCount + 31) / 32 * 4; }

// The rows of `bits`, which readHeaders found long enough.
void readUncompressed(std::span<const uint8_t> bits, const InfoHeader& info, std::vector<uint32_t>* values) {
  const uint64_t rowBytes = rowBytesOf(info);
  values->resize(info.width * info.height);
  for (uint64_t y = 0; y < info.height; ++y) {
    const uint8_t* row = bits.data() + y * rowBytes;
    // Rows keep their stored order; the output is packed by width while the source steps by the
    // padded rowBytes.
    uint32_t* out = values->data() + y * info.width;
    for (uint64_t x = 0; x < info.width; ++x) {
      switch (info.bitCount) {
        case 1:
          // The leftmost pixel is the top bit: x = 10 takes byte 1 shifted right by 5.
          out[x] = (row[x / 8] >> (7 - x % 8)) & 1u;
          break;
        case 4:
          out[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
          break;
        case 8:
          out[x] = row[x];
          break;
        // 24 bits, the one depth left after readInfoHeader's check; the bytes are stored blue,
        // green, red.
        default:
          out[x] = (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
      }
    }
  }
}

// The headers and colour table of the bitmap at `offset`, and where its bits are.
bool readHeaders(std::span<const uint8_t> file, size_t offset, StoredImage* image, InfoHeader* info,
                 std::span<const uint8_t>* bits, std::string* error) {
  ByteReader in(file, offset);
  image->type = in.u16();
  in.skip(4);  // cbSize: the file's size, or the header's inside an array
  image->hotspot.x = static_cast<SHORT>(in.u16());
  image->hotspot.y = static_cast<SHORT>(in.u16());
  const ULONG offBits = in.u32();
  // The reader's failed flag stays set, so one test covers every read above.
  if (in.failed()) return fail(error, "file header cut short");
  if (!isKnownType(image->type))
    return fail(error, "not an OS/2 bitmap (type " + std::to_string(image->type) + ")");
  if (!readInfoHeader(in, info, error) || !readPalette(in, *info, &image->palette, error)) return false;
  // With 24 bits no table was read, so this is the end of the information header.
  image->headerEnd = in.offset();
  image->width = static_cast<ULONG>(info->width);
  image->height = static_cast<ULONG>(info->height);
  image->bitCount = info->bitCount;
  if (offBits >= file.size()) return fail(error, "bits offset " + std::to_string(offBits) + " past the end");
  *bits = file.subspan(offBits);
  if (info->compression == BCA_UNCOMP && bits->size() < rowBytesOf(*info) * info->height)
    return fail(error, "bits cut short");
  if (info->compression == BCA_RLE8 && info->imageSize > bits->size())
    return fail(error, "compressed bits cut short");
  return true;
}

}  // namespace

bool readStoredHeader(std::span<const uint8_t> file, size_t offset, StoredImage* image, std::string* error) {
  InfoHeader info;
  std::span<const uint8_t> bits;
  return readHeaders(file, offset, image, &info, &bits, error);
}

bool readStoredImage(std::span<const uint8_t> file, size_t offset, StoredImage* image, std::string* error) {
  InfoHeader info;
  std::span<const uint8_t> bits;
  if (!readHeaders(file, offset, image, &info, &bits, error)) return false;
  if (info.compression == BCA_UNCOMP) {
    readUncompressed(bits, info, &image->values);
    return true;
  }
  // Zero leaves the span running to the end of the file; otherwise readHeaders has made sure that
  // first() stays inside it.
  if (info.imageSize != 0) bits = bits.first(info.imageSize);
  return decodeRle8(bits, image->width, image->height, &image->indices, error);
}

Bitmap StoredImage::toBitmap() const {
  // Pixels written once each, in order: a logo's are several pages of memory.
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  // A table may be shorter than the depth allows: with colorsUsed 10 at 4 bits, indices 10 to 15
  // have no entry and come out black.
  auto colour = [this](uint32_t index) { return kOpaque | (index < palette.size() ? palette[index] : 0); };
  if (!indices.empty()) {
    for (uint8_t index : indices) pixels.push_back(colour(index));
  } else if (bitCount <= 8) {
    for (uint32_t index : values) pixels.push_back(colour(index));
  } else {
    for (uint32_t rgb : values) pixels.push_back(kOpaque | rgb);
  }
  return Bitmap(width, height, bitCount, std::move(pixels));
}

bool decodeBitmap(std::span<const uint8_t> file, Bitmap* bitmap, std::string* error) {
  StoredImage image;
  if (!readStoredImage(file, 0, &image, error)) return false;
  // Tested only after a full decode, so a damaged icon reports its damage first; *bitmap is
  // untouched on either failure.
  if (image.type != kTypeBitmap) return fail(error, "an icon or pointer where a bitmap was expected");
  *bitmap = image.toBitmap();
  return true;
}

}  // namespace os2::gpi
