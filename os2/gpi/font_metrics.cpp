/*
 * Fills a FONTMETRICS record from a FreeType face at the pixel size set on it. Line measures come
 * from the size metrics, and the face's OS/2 table, when it has one, adds to them or replaces
 * defaults. The average width is then taken from weighted letter advances if possible, and single
 * glyphs are loaded for heights and for values still missing. The order matters, since later steps
 * test or replace what earlier ones stored. Loading a glyph overwrites the face's one glyph slot,
 * so no other thread may use the face meanwhile.
 */
#include "os2/gpi/font_metrics.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace os2::gpi {

namespace {

// FONTMETRICS flags.
constexpr USHORT kTypeFixed = 0x0001;
constexpr USHORT kDefnOutline = 0x0001;
constexpr USHORT kSelItalic = 0x0001;
constexpr USHORT kSelBold = 0x0020;
constexpr USHORT kCodePage = 437;

// FT_Pos here counts 64ths of a pixel. For 65, just over one pixel, ceil26 gives (65 + 63) >> 6 =
// 2 and round26 gives (65 + 32) >> 6 = 1.
LONG ceil26(FT_Pos v) { return static_cast<LONG>((v + 63) >> 6); }
LONG round26(FT_Pos v) { return static_cast<LONG>((v + 32) >> 6); }

void copyName(char* out, const char* name) {
  std::strncpy(out, name ? name : "", FACESIZE - 1);
  // strncpy adds no terminator when the name fills the space, so a long name is cut and closed
  // here.
  out[FACESIZE - 1] = '\0';
}

// The average width of Latin text, as the classic fonts' metrics give it:
// the lower-case letters and the blank weighted by how often they occur
// (per thousand letters). Newer faces average over every glyph they hold,
// wide symbols included, which says little about the width of a text.
constexpr std::pair<char, int> kLetterWeights[] = {
    {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
    {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
    {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};

// 0 when the face lacks one of the letters.
LONG weightedAverageWidth(FT_Face face, const AdvanceOf& advanceOf) {
  FT_Pos total = 0;
  for (auto [letter, weight] : kLetterWeights) {
    FT_Pos advance = 0;
    // Glyph index 0 is the missing-glyph box, whose width would spoil the average.
    if (FT_Get_Char_Index(face, FT_ULong(letter)) == 0 ||
        !advanceOf(static_cast<unsigned char>(letter), &advance))
      return 0;
    total += advance * weight;
  }
  // The weights add up to 1000, so this is the mean in 26.6 pixels: if every advance were 448, the
  // total of 448000 gives 448, which rounds to 7 pixels.
  return round26(total / 1000);
}

}  // namespace

void measureFace(FT_Face face, int points, int dpi, const AdvanceOf& advanceOf, FONTMETRICS* m) {
  *m = FONTMETRICS{};
  const FT_Size_Metrics& size = face->size->metrics;
  // Table values are in font design units: at 16 pixels per em and 2048 units per em, 1024 units
  // become 8 pixels.
  const double unitsToPixels = static_cast<double>(size.y_ppem) / face->units_per_EM;
  auto scaled = [&](double units) { return static_cast<LONG>(std::lround(units * unitsToPixels)); };

  copyName(m->szFamilyname, face->family_name);
  copyName(m->szFacename, face->family_name);
  m->usCodePage = kCodePage;
  m->lEmHeight = size.y_ppem;
  m->lEmInc = size.x_ppem;
  m->lMaxAscender = ceil26(size.ascender);
  // FreeType gives the descender as negative below the baseline, while the record wants a positive
  // depth.
  m->lMaxDescender = ceil26(-size.descender);
  m->lMaxBaselineExt = m->lMaxAscender + m->lMaxDescender;
  // An ascender of 15 and a descender of 4 on an em of 16 leave 3; a face lower than its em gives
  // 0, not a negative leading.
  m->lInternalLeading = std::max<LONG>(0, m->lMaxBaselineExt - m->lEmHeight);
  m->lExternalLeading = std::max<LONG>(0, ceil26(size.height) - m->lMaxBaselineExt);
  m->lMaxCharInc = ceil26(size.max_advance);
  m->sXDeviceRes = static_cast<SHORT>(dpi);
  m->sYDeviceRes = static_cast<SHORT>(dpi);
  // Point sizes are stored in tenths, so 10 points become 100.
  m->sNominalPointSize = static_cast<SHORT>(points * 10);
  m->sMinimumPointSize = 10;
  m->sMaximumPointSize = 7200;
  m->sFirstChar = 32;
  m->sLastChar = 255;
  m->sDefaultChar = '?' - 32;  // both counted from sFirstChar
  m->sBreakChar = 0;
  m->fsDefn = kDefnOutline;
  m->fsType = FT_IS_FIXED_WIDTH(face) ? kTypeFixed : 0;
  m->fsSelection = static_cast<USHORT>(((face->style_flags & FT_STYLE_FLAG_ITALIC) ? kSelItalic : 0) |
                                       ((face->style_flags & FT_STYLE_FLAG_BOLD) ? kSelBold : 0));
  m->usWeightClass = 5;  // medium, on PM's scale of 1 to 9
  m->usWidthClass = 5;
  m->lUnderscoreSize = std::max<LONG>(1, scaled(face->underline_thickness));
  // The sign is turned as for the descender, and the line stays at least one pixel below the
  // baseline.
  m->lUnderscorePosition = std::max<LONG>(1, scaled(-face->underline_position));

  // Null for a face without this table; the defaults above then stand, and the zero width and
  // x-height are measured further down.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    m->lAveCharWidth = scaled(os2->xAvgCharWidth);
    // The table has this field only from version 2 on; the 0 makes the glyph 'x' be measured
    // below.
    m->lXHeight = os2->version >= 2 ? scaled(os2->sxHeight) : 0;
    // The table's weights run in hundreds: 400 becomes 4, and anything under 100 is raised to 1.
    m->usWeightClass = static_cast<USHORT>(std::clamp(os2->usWeightClass / 100, 1, 9));
    m->usWidthClass = std::clamp<USHORT>(os2->usWidthClass, 1, 9);
    m->lSubscriptXSize = scaled(os2->ySubscriptXSize);
    m->lSubscriptYSize = scaled(os2->ySubscriptYSize);
    m->lSubscriptXOffset = scaled(os2->ySubscriptXOffset);
    m->lSubscriptYOffset = scaled(os2->ySubscriptYOffset);
    m->lSuperscriptXSize = scaled(os2->ySuperscriptXSize);
    m->lSuperscriptYSize = scaled(os2->ySuperscriptYSize);
    m->lSuperscriptXOffset = scaled(os2->ySuperscriptXOffset);
    m->lSuperscriptYOffset = scaled(os2->ySuperscriptYOffset);
    m->lStrikeoutSize = std::max<LONG>(1, scaled(os2->yStrikeoutSize));
    m->lStrikeoutPosition = scaled(os2->yStrikeoutPosition);
    m->sFamilyClass = os2->sFamilyClass;
    std::memcpy(&m->panose, os2->panose, std::min(sizeof(m->panose), sizeof(os2->panose)));
  }
  // A result of 0 means a letter was missing, and the table's average is kept.
  if (LONG average = weightedAverageWidth(face, advanceOf); average > 0) m->lAveCharWidth = average;
  // Faces without those tables: measure the glyphs themselves.
  if (m->lAveCharWidth <= 0 && FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
    m->lAveCharWidth = round26(face->glyph->advance.x);
  if (m->lXHeight <= 0 && FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
    m->lXHeight = ceil26(face->glyph->metrics.horiBearingY);
  if (FT_Load_Char(face, 'd', FT_LOAD_DEFAULT) == 0)
    m->lLowerCaseAscent = ceil26(face->glyph->metrics.horiBearingY);
  // What hangs below the baseline is the height less the part above it: 640 - 448 = 192, or 3
  // pixels.
  if (FT_Load_Char(face, 'p', FT_LOAD_DEFAULT) == 0)
    m->lLowerCaseDescent = ceil26(face->glyph->metrics.height - face->glyph->metrics.horiBearingY);
  // Last resort, so that the width is never below 1.
  if (m->lAveCharWidth <= 0) m->lAveCharWidth = std::max<LONG>(1, m->lEmInc / 2);
}

}  // namespace os2::gpi
