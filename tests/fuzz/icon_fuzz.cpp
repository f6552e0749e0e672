// Arbitrary bytes up to the 1 MiB an icon file may have, read as the desktop
// and the pointers read one: the images listed from their headers, bounded
// in pixels, and only those chosen decoded, each to the size it was listed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os2/gpi/bitmap_array.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  if (!os2::gpi::listIconImages(file, &images, &error)) return 0;
  uint64_t pixels = 0;
  for (const os2::gpi::IconImage& image : images) pixels += uint64_t{image.width} * image.height;
  fuzz::require(pixels <= os2::gpi::kMostIconPixels, "a file's images are bounded");
  const os2::gpi::IconImage* decoded = nullptr;
  for (ULONG wanted : {16u, 32u, 40u}) {
    const os2::gpi::IconImage* best = os2::gpi::pickIcon(images, wanted, 1024, 768);
    fuzz::require(best != nullptr, "a listed file has an image to show");
    if (best == decoded) continue;
    decoded = best;
    os2::gpi::IconImage chosen = *best;
    if (!os2::gpi::decodeIconImage(file, &chosen, &error)) continue;
    fuzz::require(chosen.image.width() == chosen.width && chosen.image.height() == chosen.height &&
                      chosen.andMask.size() == size_t{chosen.width} * chosen.height,
                  "an image decodes to the size it was listed with");
  }
  return 0;
}
