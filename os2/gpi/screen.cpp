#include "os2/gpi/screen.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "os2/gpi/bitmap.h"
#include "os2/gpi/font.h"

namespace os2::gpi {

Screen::Screen(LONG width, LONG height, uint32_t rgb, Fill fill)
    : width_(std::max<LONG>(width, 0)),
      height_(std::max<LONG>(height, 0)),
      initial_(rgb & 0xFFFFFF),
      pixels_(new uint32_t[static_cast<size_t>(width_) * height_]),
      data_(pixels_.get()) {
  const size_t count = static_cast<size_t>(width_) * height_;
  if (fill == Fill::kNow) {
    std::fill_n(data_, count, initial_);
    return;
  }
  filling_ = std::make_shared<Filling>();
  std::thread([filling = filling_, data = data_, count, colour = initial_] {
    std::fill_n(data, count, colour);
    std::lock_guard lock(filling->mutex);
    filling->filled = true;
    filling->done.notify_all();
  }).detach();
}

Screen::~Screen() { waitFilled(); }

void Screen::waitFilled() const {
  if (!filling_) return;
  std::unique_lock lock(filling_->mutex);
  filling_->done.wait(lock, [this] { return filling_->filled; });
}

std::unique_lock<std::mutex> Screen::lockPixels(bool drawing) const {
  waitFilled();
  std::unique_lock lock(mutex_);
  if (drawing) untouched_ = false;
  return lock;
}

bool Screen::clipTo(const RECTL& area, const RECTL& clip, RECTL* out) const {
  out->xLeft = std::max({area.xLeft, clip.xLeft, LONG{0}});
  out->yBottom = std::max({area.yBottom, clip.yBottom, LONG{0}});
  out->xRight = std::min({area.xRight, clip.xRight, width_});
  out->yTop = std::min({area.yTop, clip.yTop, height_});
  return out->xLeft < out->xRight && out->yBottom < out->yTop;
}

void Screen::fill(const RECTL& area, uint32_t rgb, const RECTL& clip) {
  RECTL r;
  {
    std::lock_guard lock(mutex_);
    if (untouched_ && (rgb & 0xFFFFFF) == initial_) return;  // so it is, or will be once filled
  }
  auto lock = lockPixels(true);
  if (!clipTo(area, clip, &r)) return;
  for (LONG y = r.yBottom; y < r.yTop; ++y) std::fill_n(&at(r.xLeft, y), r.xRight - r.xLeft, rgb & 0xFFFFFF);
}

void Screen::blit(const Bitmap& bitmap, POINTL origin, const RECTL& clip) {
  // 64-bit sums: a bitmap may be as wide as ULONG allows.
  const int64_t right = int64_t{origin.x} + bitmap.width();
  const int64_t top = int64_t{origin.y} + bitmap.height();
  const RECTL area{origin.x, origin.y, static_cast<LONG>(std::min<int64_t>(right, width_)),
                   static_cast<LONG>(std::min<int64_t>(top, height_))};
  RECTL r;
  auto lock = lockPixels(true);
  if (!clipTo(area, clip, &r)) return;
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    const uint32_t* source = bitmap.row(static_cast<ULONG>(y - origin.y));
    for (LONG x = r.xLeft; x < r.xRight; ++x) {
      const uint32_t argb = source[x - origin.x];
      if (argb >> 24) at(x, y) = argb & 0xFFFFFF;
    }
  }
}

void Screen::blend(LONG x, LONG y, uint32_t rgb, uint8_t coverage) {
  if (coverage == 0) return;
  uint32_t& dest = at(x, y);
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t fg = (rgb >> shift) & 0xFF;
    const uint32_t bg = (dest >> shift) & 0xFF;
    mixed |= ((fg * coverage + bg * (255 - coverage) + 127) / 255) << shift;
  }
  dest = mixed;
}

void Screen::drawText(const Font& font, POINTL baseline, std::string_view text, uint32_t rgb,
                      const RECTL& clip) {
  font.render(text, [&](const GlyphImage& glyph, LONG penX) {
    // The glyph's rows run top-down from `top` above the base line.
    const LONG left = baseline.x + penX + glyph.left;
    const LONG topRow = baseline.y + glyph.top - 1;
    const RECTL area{left, topRow - glyph.rows + 1, left + glyph.width, topRow + 1};
    RECTL r;
    auto lock = lockPixels(true);
    if (!clipTo(area, clip, &r)) return;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
      const uint8_t* coverage = glyph.coverage + static_cast<size_t>(topRow - y) * glyph.pitch;
      for (LONG x = r.xLeft; x < r.xRight; ++x) blend(x, y, rgb, coverage[x - left]);
    }
  });
}

uint32_t Screen::pixel(LONG x, LONG y) const {
  auto lock = lockPixels(false);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return data_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
}

void Screen::read(const Reader& reader) const {
  auto lock = lockPixels(false);
  reader(data_, width_, height_, static_cast<size_t>(width_));
}

std::unique_ptr<Screen> Screen::clone() const {
  auto copy = std::make_unique<Screen>(width_, height_);
  auto lock = lockPixels(false);
  std::copy_n(data_, static_cast<size_t>(width_) * height_, copy->data_);
  copy->untouched_ = false;  // its pixels are these, not its own first colour
  return copy;
}

void Screen::useStorage(uint32_t* storage) {
  auto lock = lockPixels(false);
  uint32_t* target = storage ? storage : pixels_.get();
  if (target == data_) return;
  std::copy_n(data_, static_cast<size_t>(width_) * height_, target);
  data_ = target;
}

bool parseScreenSize(const char* text, LONG* width, LONG* height) {
  if (!text) return false;
  auto side = [](const char*& at, LONG* out) {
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
    parseScreenSize(std::getenv("OS2_SCREEN"), &width, &height);
    return new Screen(width, height, kDesktopColour, Screen::Fill::kInBackground);
  }();
  return *screen;
}

}  // namespace os2::gpi
