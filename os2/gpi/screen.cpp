/*
 * Draws rectangles, bitmaps and text into one pixel array and lets callers read, copy or move that
 * array. A drawing call first cuts its area down to what the clip and the screen share, then takes
 * the mutex, gives rows their first colour where the drawing needs it, and writes pixels last.
 * Rows not used yet are marked in pending_ and counted in pendingRows_, and the two must change
 * together under the mutex. Pixels are reached through data_, which may point to a caller's
 * storage.
 */
#include "os2/gpi/screen.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "os2/gpi/bitmap.h"
#include "os2/gpi/font.h"

namespace os2::gpi {
namespace {

// Sets `count` pixels to `rgb` eight at a time: a plain loop stores one
// pixel per step, and most of a dialog's drawing is such runs.
void fillPixels(uint32_t* pixels, size_t count, uint32_t rgb) {
  uint32_t block[8];
  std::fill_n(block, 8, rgb);
  size_t i = 0;
  // With a count of 19 this stores two blocks, and the loop below sets the last 3 pixels.
  for (; i + 8 <= count; i += 8) std::memcpy(pixels + i, block, sizeof block);
  for (; i < count; ++i) pixels[i] = rgb;
}

// Copies the opaque ones of `count` pixels (0xAARRGGBB, alpha 0xFF or 0),
// eight at a time where all eight are, as in every plain bitmap.
void copyOpaque(uint32_t* target, const uint32_t* source, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint32_t block[8];
    std::memcpy(block, source + i, sizeof block);
    uint32_t alpha = 0xFF000000u;
    for (uint32_t pixel : block) alpha &= pixel;
    // The AND keeps 0xFF on top only if all eight pixels are opaque. Otherwise i still marks the
    // start of this block, and the loop below tests it and the rest pixel by pixel.
    if (alpha != 0xFF000000u) break;
    for (uint32_t& pixel : block) pixel &= 0xFFFFFF;
    std::memcpy(target + i, block, sizeof block);
  }
  for (; i < count; ++i) {
    if (source[i] >> 24) target[i] = source[i] & 0xFFFFFF;
  }
}

}  // namespace

Screen::Screen(LONG width, LONG height, uint32_t rgb, Fill fill)
    : width_(std::max<LONG>(width, 0)),
      height_(std::max<LONG>(height, 0)),
      initial_(rgb & 0xFFFFFF),
      pixels_(new uint32_t[static_cast<size_t>(width_) * height_]),
      data_(pixels_.get()) {
  // The new array is uninitialised, so each row must be either filled here or marked as pending
  // below.
  if (fill == Fill::kNow || width_ == 0 || height_ == 0) {
    fillPixels(data_, static_cast<size_t>(width_) * height_, initial_);
    return;
  }
  pending_.assign(static_cast<size_t>(height_), true);
  pendingRows_ = height_;
}

Screen::~Screen() = default;

// The caller must hold the returned lock for as long as it touches the pixels. The mutex is not
// recursive, so code that already holds it calls useRows instead.
std::unique_lock<std::mutex> Screen::lockRows(LONG yBottom, LONG yTop) const {
  std::unique_lock lock(mutex_);
  useRows(yBottom, yTop);
  return lock;
}

void Screen::useRows(LONG yBottom, LONG yTop) const {
  if (pendingRows_ == 0 || yBottom >= yTop) return;
  mapIn(yBottom, yTop);
  for (LONG y = yBottom; y < yTop && pendingRows_ > 0; ++y) {
    if (!rowPending(y)) continue;
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    fillPixels(data_ + row * width_, width_, initial_);
    pending_[row] = false;
    // An empty pending_ makes rowPending answer false for every row, and the zero count ends the
    // loop.
    if (--pendingRows_ == 0) pending_.clear();
  }
}

void Screen::mapIn(LONG yBottom, LONG yTop) const {
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE \
  23  // Linux 5.14; older kernels refuse it, and the rows fault in as they are filled
#endif
  // Only the pages of rows still waiting: the others are in already.
  LONG low = yBottom, high = yTop;
  while (low < high && !rowPending(low)) ++low;
  while (high > low && !rowPending(high - 1)) --high;
  // A single row gains nothing from a system call; this also covers a range with no waiting row.
  if (high - low < 2) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // `high` is exclusive: with height 768, rows 100 to 109 (low 100, high 110) are storage rows 658
  // to 667.
  const uint32_t* first = data_ + static_cast<size_t>(height_ - high) * width_;  // storage is top-down
  const uint32_t* last = data_ + static_cast<size_t>(height_ - low) * width_;
  // madvise needs a page-aligned start. The range grows to whole pages, which is harmless because
  // populating leaves their contents unchanged.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(first) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(last) + page - 1) & ~(page - 1);
  // The result can be ignored, as useRows writes the rows either way.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// *out is written even when the result is false, and may then be an inverted rectangle.
bool Screen::clipTo(const RECTL& area, const RECTL& clip, RECTL* out) const {
  out->xLeft = std::max({area.xLeft, clip.xLeft, LONG{0}});
  out->yBottom = std::max({area.yBottom, clip.yBottom, LONG{0}});
  out->xRight = std::min({area.xRight, clip.xRight, width_});
  out->yTop = std::min({area.yTop, clip.yTop, height_});
  return out->xLeft < out->xRight && out->yBottom < out->yTop;
}

void Screen::fill(const RECTL& area, uint32_t rgb, const RECTL& clip) {
  RECTL r;
  if (!clipTo(area, clip, &r)) return;
  // Without the mask, a set top byte would defeat the comparison with initial_ and end up in the
  // stored pixels.
  rgb &= 0xFFFFFF;
  std::lock_guard lock(mutex_);
  if (rgb != initial_) useRows(r.yBottom, r.yTop);
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    if (rowPending(y)) continue;  // in the first colour, and so it will be once used
    fillPixels(&at(r.xLeft, y), r.xRight - r.xLeft, rgb);
  }
}

void Screen::blit(const Bitmap& bitmap, POINTL origin, const RECTL& clip) {
  // 64-bit sums: a bitmap may be as wide as ULONG allows.
  const int64_t right = int64_t{origin.x} + bitmap.width();
  const int64_t top = int64_t{origin.y} + bitmap.height();
  const RECTL area{origin.x, origin.y, static_cast<LONG>(std::min<int64_t>(right, width_)),
                   static_cast<LONG>(std::min<int64_t>(top, height_))};
  RECTL r;
  if (!clipTo(area, clip, &r)) return;
  auto lock = lockRows(r.yBottom, r.yTop);
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    const uint32_t* source = bitmap.row(static_cast<ULONG>(y - origin.y));
    uint32_t* target = &at(r.xLeft, y);
    // Skips the columns cut off at the left: with origin.x -5 and r.xLeft 0, copying starts at
    // source pixel 5.
    source += r.xLeft - origin.x;
    copyOpaque(target, source, static_cast<size_t>(r.xRight - r.xLeft));
  }
}

// The caller holds the lock and has clipped (x, y) to the screen and readied its row; nothing is
// checked here.
void Screen::blend(LONG x, LONG y, uint32_t rgb, uint8_t coverage) {
  if (coverage == 0) return;
  uint32_t& dest = at(x, y);
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t fg = (rgb >> shift) & 0xFF;
    const uint32_t bg = (dest >> shift) & 0xFF;
    // Adding 127 rounds to nearest: fg 200 over bg 100 at coverage 128 gives 38427 / 255 = 150.
    // Coverage 255 gives exactly fg.
    mixed |= ((fg * coverage + bg * (255 - coverage) + 127) / 255) << shift;
  }
  dest = mixed;
}

void Screen::drawText(const Font& font, POINTL baseline, std::string_view text, uint32_t rgb,
                      const RECTL& clip) {
  font.render(text, [&](const GlyphImage& glyph, LONG penX) {
    // The glyph's rows run top-down from `top` above the base line.
    const LONG left = baseline.x + penX + glyph.left;
    // With baseline.y 100, top 9 and 12 rows, topRow is 108 and the area covers y 97 to 108.
    const LONG topRow = baseline.y + glyph.top - 1;
    const RECTL area{left, topRow - glyph.rows + 1, left + glyph.width, topRow + 1};
    RECTL r;
    if (!clipTo(area, clip, &r)) return;
    // Locked per glyph, so another thread can see a text partly drawn.
    auto lock = lockRows(r.yBottom, r.yTop);
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
      const uint8_t* coverage = glyph.coverage + static_cast<size_t>(topRow - y) * glyph.pitch;
      for (LONG x = r.xLeft; x < r.xRight; ++x) blend(x, y, rgb, coverage[x - left]);
    }
  });
}

uint32_t Screen::pixel(LONG x, LONG y) const {
  std::lock_guard lock(mutex_);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // The memory of a pending row holds no valid pixels yet.
  if (rowPending(y)) return initial_;
  return data_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
}

void Screen::read(const Reader& reader) const {
  // The reader gets the raw array, so every row needs its colour first.
  auto lock = lockAllRows();
  reader(data_, width_, height_, static_cast<size_t>(width_));
}

std::unique_ptr<Screen> Screen::clone() const {
  // Every row of the copy gets its pixels from here, none its own first colour.
  auto copy = std::make_unique<Screen>(width_, height_, 0x000000, Fill::kOnFirstUse);
  auto lock = lockAllRows();
  std::copy_n(data_, static_cast<size_t>(width_) * height_, copy->data_);
  copy->pending_.clear();
  copy->pendingRows_ = 0;
  return copy;
}

void Screen::useStorage(uint32_t* storage) {
  // Holding the lock from the copy to the pointer change keeps any drawing from being lost between
  // them.
  auto lock = lockAllRows();
  uint32_t* target = storage ? storage : pixels_.get();
  if (target == data_) return;
  std::copy_n(data_, static_cast<size_t>(width_) * height_, target);
  data_ = target;
}

bool parseScreenSize(const char* text, LONG* width, LONG* height) {
  if (!text) return false;
  auto side = [](const char*& at, LONG* out) {
    // strtol alone would also accept leading blanks and a sign.
    if (*at < '0' || *at > '9') return false;
    char* end = nullptr;
    long value = std::strtol(at, &end, 10);
    if (end - at > 5 || value < kMinScreenSide || value > kMaxScreenSide) return false;
    *out = LONG(value);
    at = end;
    return true;
  };
  const char* at = text;
  LONG w = 0, h = 0;
  if (!side(at, &w) || (*at != 'x' && *at != 'X')) return false;
  ++at;
  if (!side(at, &h) || *at != '\0') return false;
  *width = w;
  *height = h;
  return true;
}

Screen& desktopScreen() {
  // Never destroyed: drivers and threads may still read it while the process ends.
  static Screen* screen = [] {
    LONG width = kDesktopWidth, height = kDesktopHeight;
    // On failure the sizes are left untouched, so an unset or invalid variable keeps the defaults.
    parseScreenSize(std::getenv("OS2_SCREEN"), &width, &height);
    return new Screen(width, height, kDesktopColour, Screen::Fill::kOnFirstUse);
  }();
  return *screen;
}

}  // namespace os2::gpi
