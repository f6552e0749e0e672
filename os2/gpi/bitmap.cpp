/*
 * Builds a bitmap filled with one colour, widening the product to size_t before multiplying.
 */
#include "os2/gpi/bitmap.h"

namespace os2::gpi {

Bitmap::Bitmap(ULONG width, ULONG height, USHORT bitCount, uint32_t fill)
    : width_(width),
      height_(height),
      bitCount_(bitCount),
      pixels_(static_cast<size_t>(width) * height, fill) {}

}  // namespace os2::gpi
