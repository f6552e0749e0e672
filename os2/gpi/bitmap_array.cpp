/*
 * Reads icon files in two stages. listIconImages walks the chain of array headers, or takes a lone
 * image, and records where each image lies and how large it is, while keeping a running total of
 * pixels. decodeIconImage later returns to a recorded offset, splits the mask and composes the
 * picture. pickIcon needs only the listed fields, so a caller can choose before anything is
 * decoded.
 */
#include "os2/gpi/bitmap_array.h"

#include <cstdlib>

#include "os2/gpi/bitmap_file.h"
#include "os2/gpi/byte_reader.h"

namespace os2::gpi {

namespace {

constexpr size_t kMaxImages = 64;

bool fail(std::string* error, const std::string& what) {
  *error = "icon: " + what;
  return false;
}

bool isColor(const StoredImage& mask) {
  return mask.type == kTypeColorIcon || mask.type == kTypeColorPointer;
}

// The image's sizes and kind from its headers; its bits are checked to be there, not decoded.
bool readImageHeader(std::span<const uint8_t> file, size_t offset, IconImage* icon, std::string* error) {
  StoredImage mask;
  if (!readStoredHeader(file, offset, &mask, error)) return false;
  const bool color = isColor(mask);
  if (!color && mask.type != kTypeIcon && mask.type != kTypePointer)
    return fail(error, "image is not an icon or pointer");
  // The mask stacks two planes of the icon's size, so a 32 x 64 mask means a 32 x 32 icon; an odd
  // height could not be halved.
  if (mask.bitCount != 1 || mask.height % 2 != 0)
    return fail(error, "mask is not a 1-bit bitmap of even height");
  icon->offset = offset;
  icon->width = mask.width;
  icon->height = mask.height / 2;
  icon->hotspot = mask.hotspot;
  icon->color = color;
  icon->bitCount = 1;
  if (color) {
    StoredImage picture;
    // The colour bitmap's header starts right where the mask's header ends.
    if (!readStoredHeader(file, mask.headerEnd, &picture, error)) return false;
    if (picture.width != icon->width || picture.height != icon->height)
      return fail(error, "colour image and mask differ in size");
    icon->bitCount = picture.bitCount;
  }
  return true;
}

}  // namespace

bool listIconImages(std::span<const uint8_t> file, std::vector<IconImage>* images, std::string* error) {
  images->clear();
  uint64_t pixels = 0;
  auto add = [&](IconImage icon) {
    // Widened to 64 bits before multiplying, so that large sizes in a header cannot wrap around
    // and slip under the limit. Exactly kMostIconPixels still passes.
    pixels += uint64_t{icon.width} * icon.height;
    images->push_back(std::move(icon));
    if (pixels <= kMostIconPixels) return true;
    images->clear();
    return fail(error, "images of more than " + std::to_string(kMostIconPixels) + " pixels");
  };
  ByteReader probe(file, 0);
  // Without an array header the file is taken as one image at offset 0, whose display size stays 0
  // x 0.
  if (probe.u16() != kTypeArray) {
    IconImage single;
    return readImageHeader(file, 0, &single, error) && add(std::move(single));
  }
  size_t offset = 0;
  while (true) {
    // Tested before the next header is read, so 64 images pass and a 65th is refused.
    if (images->size() == kMaxImages) return fail(error, "more than 64 images");
    ByteReader in(file, offset);
    const USHORT type = in.u16();
    // Steps over the header's size field, which is not used; the headers are linked by offset
    // alone.
    in.skip(4);
    const ULONG next = in.u32();
    IconImage icon;
    icon.cxDisplay = in.u16();
    icon.cyDisplay = in.u16();
    if (in.failed()) return fail(error, "array header cut short");
    if (type != kTypeArray) return fail(error, "array header expected at byte " + std::to_string(offset));
    // next counts from the start of the file, while the image itself follows its array header
    // directly.
    if (!readImageHeader(file, offset + kArrayHeaderSize, &icon, error) || !add(std::move(icon)))
      return false;
    if (next == 0) return true;
    // Headers only go forward, so a chain can never loop.
    if (next <= offset || next >= file.size()) return fail(error, "next header at " + std::to_string(next));
    offset = next;
  }
}

bool decodeIconImage(std::span<const uint8_t> file, IconImage* icon, std::string* error) {
  StoredImage mask;
  if (!readStoredImage(file, icon->offset, &mask, error)) return false;
  // The headers are read afresh here, so they are checked against the listed entry before its
  // sizes are used to split the mask and index the pixels.
  if (mask.width != icon->width || mask.height != 2 * icon->height || isColor(mask) != icon->color)
    return fail(error, "image at byte " + std::to_string(icon->offset) + " is not the one listed");
  // Rows run from the bottom up, so the lower half comes first: for 32 x 32, values 0 to 1023 are
  // the XOR mask and 1024 to 2047 the AND mask.
  const size_t half = static_cast<size_t>(icon->width) * icon->height;
  icon->xorMask.assign(mask.values.begin(), mask.values.begin() + half);
  icon->andMask.assign(mask.values.begin() + half, mask.values.end());

  StoredImage picture;
  if (icon->color) {
    if (!readStoredImage(file, mask.headerEnd, &picture, error)) return false;
    if (picture.width != icon->width || picture.height != icon->height)
      return fail(error, "colour image and mask differ in size");
  }
  icon->image = Bitmap(icon->width, icon->height, icon->bitCount);
  // Left empty for a monochrome icon; the loop reads it only when the icon is in colour.
  const Bitmap colours = icon->color ? picture.toBitmap() : Bitmap();
  for (ULONG y = 0; y < icon->height; ++y) {
    for (ULONG x = 0; x < icon->width; ++x) {
      const size_t i = static_cast<size_t>(y) * icon->width + x;
      // AND 1 lets the screen through (inverted where XOR is 1, shown as transparent here).
      uint32_t argb = 0;
      // An opaque pixel takes the colour bitmap's value, or in a monochrome icon white where XOR
      // is 1 and black where it is 0.
      if (!icon->andMask[i])
        argb = icon->color ? colours.pixel(x, y) : (kOpaque | (icon->xorMask[i] ? 0xFFFFFF : 0));
      icon->image.setPixel(x, y, argb);
    }
  }
  return true;
}

bool decodeBitmapArray(std::span<const uint8_t> file, std::vector<IconImage>* images, std::string* error) {
  if (!listIconImages(file, images, error)) return false;
  for (IconImage& icon : *images) {
    // Decodes in place. One image that fails rejects the whole array, and the list is emptied so
    // that no half-decoded entries remain.
    if (!decodeIconImage(file, &icon, error)) {
      images->clear();
      return false;
    }
  }
  return true;
}

const IconImage* pickIcon(const std::vector<IconImage>& images, ULONG size, USHORT cxDisplay,
                          USHORT cyDisplay) {
  const IconImage* best = nullptr;
  long bestScore = 0;
  for (const IconImage& icon : images) {
    const long distance = std::labs(static_cast<long>(icon.width) - static_cast<long>(size));
    const bool forDisplay = icon.cxDisplay == cxDisplay && icon.cyDisplay == cyDisplay;
    // Lower is better: size first, then colour, then the display it was made for.
    const long score = distance * 4 + (icon.color ? 0 : 2) + (forDisplay ? 0 : 1);
    // Strictly less, so of equal scores the image earlier in the file is kept.
    if (!best || score < bestScore) {
      best = &icon;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace os2::gpi
