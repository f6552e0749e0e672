// The in-memory screen: a 32-bit surface (0x00RRGGBB per pixel) that the
// window manager draws into and a driver shows.
//
// Coordinates are those of PM: origin at the lower left, y upwards; a RECTL
// covers xLeft <= x < xRight and yBottom <= y < yTop. Every drawing call also
// takes a clip rectangle and never writes outside it or the screen. Storage is
// top-down (the first row is the top line of the screen), as displays and PNG
// files want it. All calls are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "os2/os2def.h"

namespace os2::gpi {

class Bitmap;
class Font;

class Screen {
 public:
  // Every pixel starts as `rgb`. kOnFirstUse puts that colour into a row
  // only when something first draws into it or reads it (bringing a large
  // screen's memory in takes milliseconds, and most of the desktop is
  // never drawn on): filling with `rgb` where nothing was drawn yet changes
  // nothing and touches no memory.
  enum class Fill { kNow, kOnFirstUse };
  Screen(LONG width, LONG height, uint32_t rgb = 0x000000, Fill fill = Fill::kNow);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  LONG width() const { return width_; }
  LONG height() const { return height_; }
  RECTL bounds() const { return RECTL{0, 0, width_, height_}; }

  void fill(const RECTL& area, uint32_t rgb, const RECTL& clip);
  // The bitmap's lower-left corner goes to `origin`; transparent pixels are skipped.
  void blit(const Bitmap& bitmap, POINTL origin, const RECTL& clip);
  // Text in `font` starting at `baseline` (the left end of the base line);
  // the glyphs' coverage blends `rgb` into what is there.
  void drawText(const Font& font, POINTL baseline, std::string_view text, uint32_t rgb, const RECTL& clip);

  // The pixel at (x, y); 0 outside the screen.
  uint32_t pixel(LONG x, LONG y) const;

  // Hands the pixels to `reader` under the screen's lock: `stride` pixels per
  // row, top row first. The reader must not call back into the screen.
  using Reader = std::function<void(const uint32_t* pixels, LONG width, LONG height, size_t stride)>;
  void read(const Reader& reader) const;

  // A copy of the pixels as they are now.
  std::unique_ptr<Screen> clone() const;

  // Keeps the pixels in `storage` from now on (width x height pixels, top row
  // first, left to the caller until it calls useStorage(nullptr)), so that a
  // driver can show them from there without a copy; null brings them back.
  void useStorage(uint32_t* storage);

 private:
  // The part of `area` inside both `clip` and the screen; false when empty.
  bool clipTo(const RECTL& area, const RECTL& clip, RECTL* out) const;
  uint32_t& at(LONG x, LONG y) { return data_[static_cast<size_t>(height_ - 1 - y) * width_ + x]; }
  // The lock, with rows yBottom to yTop - 1 (PM coordinates, inside the
  // screen) given their first colour where they still lack it.
  std::unique_lock<std::mutex> lockRows(LONG yBottom, LONG yTop) const;
  // The same for a caller that holds the lock.
  void useRows(LONG yBottom, LONG yTop) const;
  // Brings in the memory of the waiting ones among those rows in one go,
  // which costs less than a page fault for each.
  void mapIn(LONG yBottom, LONG yTop) const;
  std::unique_lock<std::mutex> lockAllRows() const { return lockRows(0, height_); }
  // Under the lock: whether the row still waits for its first colour.
  bool rowPending(LONG y) const {
    return !pending_.empty() && pending_[static_cast<size_t>(height_ - 1 - y)];
  }
  void blend(LONG x, LONG y, uint32_t rgb, uint8_t coverage);

  LONG width_;
  LONG height_;
  uint32_t initial_;
  mutable std::mutex mutex_;
  // Per storage row (top row first), under mutex_: still without its first
  // colour. Empty once every row has it.
  mutable std::vector<bool> pending_;
  mutable LONG pendingRows_ = 0;
  std::unique_ptr<uint32_t[]> pixels_;
  uint32_t* data_;  // pixels_, or the storage given to useStorage
};

// The desktop: the process' one screen, valid until the process ends. Its
// size is OS2_SCREEN ("WIDTHxHEIGHT") when that is valid, else 1024 x 768;
// it starts in the desktop's colour, each row filled on first use.
Screen& desktopScreen();
constexpr uint32_t kDesktopColour = 0x008080;
constexpr LONG kDesktopWidth = 1024;
constexpr LONG kDesktopHeight = 768;
constexpr LONG kMinScreenSide = 320;
constexpr LONG kMaxScreenSide = 8192;

// Parses "WIDTHxHEIGHT" with both sides from kMinScreenSide to kMaxScreenSide.
bool parseScreenSize(const char* text, LONG* width, LONG* height);

}  // namespace os2::gpi
