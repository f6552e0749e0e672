// A font at one point size: a FreeType face found through fontconfig, with
// its FONTMETRICS, text measuring and glyph rendering.
//
// Fonts are named as PM names them, "8.Helv": a point size, a dot, a face.
// The classic PM faces map to faces of the same metrics where the machine has
// them (Helv to Liberation Sans or Nimbus Sans, System Proportional to DejaVu
// Sans, Tms Rmn to a Times face, Courier to a Courier face), else to the
// generic families (font_locator); any other face is asked of fontconfig as
// it is.
// Sizes are for the display's 96 dots per inch. Text is code page 437.
// Fonts are shared and thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "os2/gpi.h"
#include "os2/gpi/font_locator.h"

namespace os2::gpi {

constexpr int kDisplayDpi = 96;

// One rendered glyph: `rows` lines of `width` coverage bytes (0 to 255),
// `pitch` bytes apart, top line first; its top-left pixel lies `left` right
// of the pen and `top` lines above the base line (the line just above it is
// the base line when top is 0).
struct GlyphImage {
  LONG left = 0;
  LONG top = 0;
  LONG width = 0;
  LONG rows = 0;
  LONG pitch = 0;
  const uint8_t* coverage = nullptr;
};

class Font {
 public:
  // The font named "points.Face"; null with a one-line reason in *error when
  // the name is malformed or no font can be found or loaded.
  static std::shared_ptr<const Font> open(std::string_view nameSize, std::string* error);
  static std::shared_ptr<const Font> open(int points, std::string_view face, std::string* error);
  // Opens these fonts (points and face) on a thread of their own and renders
  // the characters given for each, so that they are ready, or nearly, when
  // they are asked for.
  static void openAhead(const FontSizes& fonts);
  // Hands the characters measured or drawn so far in each open font to the
  // font cache (noteCharactersUsed); a program does so as it ends.
  static void keepCharactersUsed();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int points() const { return points_; }
  // The real face, e.g. "DejaVu Sans", and its file.
  const std::string& family() const { return family_; }
  const std::string& file() const { return file_; }

  // Measured from the face at this size: lEmHeight, lMaxAscender,
  // lMaxDescender (positive, below the base line), lMaxBaselineExt (their
  // sum), lAveCharWidth, lEmInc, ... in pixels.
  const FONTMETRICS& metrics() const { return metrics_; }

  // The advance of the text in pixels, as drawn.
  LONG textWidth(std::string_view text) const;
  // How many leading bytes of the text fit in `width` pixels.
  size_t fitting(std::string_view text, LONG width) const;

  // Calls `draw` for every visible glyph with its image and the pen's offset
  // from the start of the text. The image is valid during the call only.
  using GlyphSink = std::function<void(const GlyphImage& glyph, LONG penX)>;
  void render(std::string_view text, const GlyphSink& draw) const;

 private:
  struct Face;
  Font(int points, std::string family, std::string file, std::unique_ptr<Face> face);
  LONG advance(unsigned char ch) const;  // caller holds mutex_
  Characters used() const;

  int points_;
  std::string family_;
  std::string file_;
  FONTMETRICS metrics_{};
  std::unique_ptr<Face> face_;
  mutable std::mutex mutex_;  // a FreeType face serves one call at a time
};

}  // namespace os2::gpi
