#include "os2/gpi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "os2/gpi/codepage.h"
#include "os2/gpi/font_locator.h"
#include "os2/gpi/font_metrics.h"

namespace os2::gpi {

// The face, and what it gave for each of the 256 characters so far: drawing
// the same texts again asks FreeType nothing.
struct Font::Face {
  struct Glyph {
    bool loaded = false;          // asked of FreeType
    bool failed = false;          // FreeType could not render it: drawn as nothing, no advance
    LONG advance = 0;             // in whole pixels
    FT_Pos advance26 = 0;         // as FreeType gives it, in 26.6 pixels
    GlyphImage image;             // width 0 when nothing shows
    std::vector<uint8_t> pixels;  // image.coverage points here
  };
  FT_Face face = nullptr;
  std::array<Glyph, 256> glyphs;

  const Glyph& glyph(unsigned char ch);
};

const Font::Face::Glyph& Font::Face::glyph(unsigned char ch) {
  Glyph& glyph = glyphs[ch];
  if (glyph.loaded) return glyph;
  glyph.loaded = true;
  // Hinted lightly (up and down alone, so the widths stay the face's own,
  // which size and wrap every text) and rendered for a one-bit raster:
  // every pixel is the text's colour or the background's, as PM's screen
  // fonts are at these sizes.
  if (FT_Load_Char(face, unicodeFromCp437(ch), FT_LOAD_TARGET_LIGHT) != 0) {
    glyph.failed = true;
    return glyph;
  }
  glyph.advance26 = face->glyph->advance.x;
  glyph.advance = static_cast<LONG>((glyph.advance26 + 32) >> 6);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bits = slot->bitmap;
  if (bits.pixel_mode == FT_PIXEL_MODE_MONO && bits.pitch > 0 && bits.rows > 0 && bits.width > 0) {
    glyph.pixels.resize(size_t(bits.width) * bits.rows);
    bool inked = false;
    for (unsigned row = 0; row < bits.rows; ++row) {
      const uint8_t* in = bits.buffer + size_t(bits.pitch) * row;
      uint8_t* out = glyph.pixels.data() + size_t(bits.width) * row;
      for (unsigned x = 0; x < bits.width; ++x) {
        out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        inked = inked || out[x];
      }
    }
    // A blank comes as one empty pixel: nothing to draw.
    if (!inked) return glyph;
    glyph.image = GlyphImage{slot->bitmap_left,
                             slot->bitmap_top,
                             static_cast<LONG>(bits.width),
                             static_cast<LONG>(bits.rows),
                             static_cast<LONG>(bits.width),
                             glyph.pixels.data()};
  }
  return glyph;
}

namespace {

constexpr int kMaxPoints = 720;

// FreeType's library object and the open fonts, shared by the process. A
// library may create faces from one thread at a time, hence the lock.
struct FontCache {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<int, std::string>, std::shared_ptr<const Font>> fonts;
};

FontCache& cache() {
  static FontCache* instance = new FontCache;  // outlives every font
  return *instance;
}

}  // namespace

Font::Font(int points, std::string family, std::string file, std::unique_ptr<Face> face)
    : points_(points), family_(std::move(family)), file_(std::move(file)), face_(std::move(face)) {
  // No other thread has the font yet: its glyphs need no lock.
  auto advanceOf = [this](unsigned char ch, FT_Pos* advance) {
    const Face::Glyph& glyph = face_->glyph(ch);
    *advance = glyph.advance26;
    return !glyph.failed;
  };
  measureFace(face_->face, points_, kDisplayDpi, advanceOf, &metrics_);
}

Font::~Font() {
  std::lock_guard lock(cache().mutex);
  FT_Done_Face(face_->face);
}

std::shared_ptr<const Font> Font::open(std::string_view nameSize, std::string* error) {
  const size_t dot = nameSize.find('.');
  int points = 0;
  const char* end = nameSize.data() + (dot == std::string_view::npos ? 0 : dot);
  const auto parsed = std::from_chars(nameSize.data(), end, points);
  if (dot == std::string_view::npos || dot == 0 || parsed.ptr != end || dot + 1 == nameSize.size()) {
    *error = "malformed font name \"" + std::string(nameSize) + "\": expected points.Face, e.g. 8.Helv";
    return nullptr;
  }
  return open(points, nameSize.substr(dot + 1), error);
}

std::shared_ptr<const Font> Font::open(int points, std::string_view faceName, std::string* error) {
  if (points <= 0 || points > kMaxPoints || faceName.empty()) {
    *error = "font size or face out of range: " + std::to_string(points) + "." + std::string(faceName);
    return nullptr;
  }
  FontCache& fonts = cache();
  const auto key = std::make_pair(points, std::string(faceName));
  {
    std::lock_guard lock(fonts.mutex);
    if (auto it = fonts.fonts.find(key); it != fonts.fonts.end()) return it->second;
  }
  FontLocation location;
  // The cache is written once the font is open (noteFontOpened), with this answer.
  if (!locateFont(faceName, &location, error, false)) return nullptr;

  auto face = std::make_unique<Face>();
  {
    std::lock_guard lock(fonts.mutex);
    if (auto it = fonts.fonts.find(key); it != fonts.fonts.end()) return it->second;  // another thread won
    if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0) {
      fonts.library = nullptr;
      *error = "FreeType cannot be initialised";
      return nullptr;
    }
    if (FT_New_Face(fonts.library, location.file.c_str(), location.index, &face->face) != 0) {
      *error = "cannot load font file " + location.file;
      return nullptr;
    }
  }
  // The new face is this thread's alone: sizing and measuring it take no
  // lock, so that two threads open two fonts side by side.
  if (FT_Set_Char_Size(face->face, 0, points * 64, kDisplayDpi, kDisplayDpi) != 0) {
    std::lock_guard lock(fonts.mutex);
    FT_Done_Face(face->face);
    *error = "font " + location.file + " cannot be scaled to " + std::to_string(points) + " points";
    return nullptr;
  }
  std::shared_ptr<const Font> font(new Font(points, location.family, location.file, std::move(face)));
  {
    std::lock_guard lock(fonts.mutex);
    auto [it, added] = fonts.fonts.emplace(key, font);
    // Another thread opened the same font meanwhile: its copy serves, and
    // this one closes once the lock is let go (closing takes it).
    if (!added) return it->second;
  }
  noteFontOpened(points, faceName);
  // What this run used is kept for the next one as it ends.
  static const bool kept = std::atexit([] { keepCharactersUsed(); }) == 0;
  (void)kept;
  return font;
}

void Font::openAhead(const FontSizes& fonts) {
  if (fonts.empty()) return;
  std::thread([fonts] {
    std::vector<std::pair<std::shared_ptr<const Font>, Characters>> opened;
    for (const auto& [font, used] : fonts) {
      std::string error;
      // A font that fails fails again, with its message, when it is asked for.
      if (auto f = open(font.first, font.second, &error)) opened.emplace_back(std::move(f), used);
    }
    // Every font first, then their characters: one at a time, so that a
    // drawing that needs one now waits for a single glyph at most.
    for (const auto& [font, used] : opened) {
      for (size_t ch = 0; ch < used.size(); ++ch) {
        if (!used.test(ch)) continue;
        std::lock_guard lock(font->mutex_);
        font->face_->glyph(static_cast<unsigned char>(ch));
      }
    }
  }).detach();
}

Characters Font::used() const {
  std::lock_guard lock(mutex_);
  Characters used;
  for (size_t ch = 0; ch < face_->glyphs.size(); ++ch)
    if (face_->glyphs[ch].loaded) used.set(ch);
  return used;
}

void Font::keepCharactersUsed() {
  FontSizes used;
  {
    std::lock_guard lock(cache().mutex);
    for (const auto& [key, font] : cache().fonts) used[key] = font->used();
  }
  noteCharactersUsed(used);
}

// A character measured is nearly always drawn too: rendering it at once
// loads and hints its outline once for both.
LONG Font::advance(unsigned char ch) const { return face_->glyph(ch).advance; }

LONG Font::textWidth(std::string_view text) const {
  std::lock_guard lock(mutex_);
  LONG width = 0;
  for (unsigned char ch : text) width += advance(ch);
  return width;
}

size_t Font::fitting(std::string_view text, LONG width) const {
  std::lock_guard lock(mutex_);
  LONG used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    used += advance(static_cast<unsigned char>(text[i]));
    if (used > width) return i;
  }
  return text.size();
}

void Font::render(std::string_view text, const GlyphSink& draw) const {
  std::lock_guard lock(mutex_);
  LONG pen = 0;
  for (unsigned char ch : text) {
    const Face::Glyph& glyph = face_->glyph(ch);
    if (glyph.failed) continue;
    if (glyph.image.width > 0) draw(glyph.image, pen);
    pen += glyph.advance;
  }
}

}  // namespace os2::gpi
