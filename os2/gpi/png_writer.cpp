/*
 * Copies the clipped area out of the screen into a packed RGB buffer, then encodes that buffer
 * with libpng into a replacement file and commits it. The screen is locked only while the pixels
 * are copied, so slow file work does not hold up drawing. Every failure returns before a
 * successful commit and leaves its reason in *error.
 */
#include "os2/gpi/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hostio/replacement_file.h"
#include "os2/gpi/screen.h"

namespace os2::gpi {

namespace {

// Encodes top-down RGB rows; libpng reports errors by longjmp, kept inside this function.
bool encode(FILE* out, const std::vector<png_byte>& rgb, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error in the calls below. Both pointers are set before setjmp
  // and not changed afterwards, so they are still valid for the cleanup. Keep objects with
  // destructors out of this function, as a longjmp would skip them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The index is widened to size_t first, so the byte offset is not computed in 32 bits.
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const Screen& screen, const RECTL& area, const std::string& hostPath, std::string* error) {
  const LONG left = std::max<LONG>(area.xLeft, 0), right = std::min(area.xRight, screen.width());
  const LONG bottom = std::max<LONG>(area.yBottom, 0), top = std::min(area.yTop, screen.height());
  // Catches an area wholly off the screen and one with swapped edges, and keeps the differences
  // below positive before they become sizes.
  if (left >= right || bottom >= top) {
    *error = "snapshot: the area is empty";
    return false;
  }
  const auto width = static_cast<size_t>(right - left), height = static_cast<size_t>(top - bottom);
  std::vector<png_byte> rgb(width * height * 3);
  screen.read([&](const uint32_t* pixels, LONG, LONG screenHeight, size_t stride) {
    for (size_t row = 0; row < height; ++row) {
      // Converts from PM's upward y to top-down storage: with a screen height of 768 and top =
      // 700, output row 0 comes from storage row 68.
      const uint32_t* source = pixels + (static_cast<size_t>(screenHeight - top) + row) * stride + left;
      for (size_t x = 0; x < width; ++x) {
        png_byte* dest = &rgb[(row * width + x) * 3];
        dest[0] = static_cast<png_byte>(source[x] >> 16);
        dest[1] = static_cast<png_byte>(source[x] >> 8);
        dest[2] = static_cast<png_byte>(source[x]);
      }
    }
  });
  hostio::ReplacementFile file;
  const int failure = file.create(hostPath);
  FILE* out = failure == 0 ? file.stream() : nullptr;
  // The reason comes from create() when that failed, and from errno when only the stream could not
  // be had.
  if (!out) {
    *error = "snapshot: cannot create " + hostPath + ": " + std::strerror(failure ? failure : errno);
    return false;
  }
  if (!encode(out, rgb, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height))) {
    *error = "snapshot: cannot write " + hostPath;
    return false;
  }
  if (const int failed = file.commit()) {
    *error = "snapshot: cannot write " + hostPath + ": " + std::strerror(failed);
    return false;
  }
  return true;
}

bool writePng(const Screen& screen, const std::string& hostPath, std::string* error) {
  return writePng(screen, screen.bounds(), hostPath, error);
}

}  // namespace os2::gpi
