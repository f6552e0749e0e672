// Fonts: metrics, measuring text as drawn, and machines without the fonts.
#include "os2/gpi/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using os2::gpi::Font;

TEST(Font, EightPointHelvHasRealPlausibleMetrics) {
  std::string error;
  auto font = Font::open("8.Helv", &error);
  ASSERT_TRUE(font) << error;
  const FONTMETRICS& m = font->metrics();
  EXPECT_FALSE(font->family().empty());
  EXPECT_STREQ(m.szFamilyname, font->family().c_str());
  // 8 points at 96 dpi is an em of 10 to 11 pixels.
  EXPECT_GE(m.lEmHeight, 10);
  EXPECT_LE(m.lEmHeight, 11);
  EXPECT_EQ(m.lEmInc, m.lEmHeight);
  EXPECT_GE(m.lMaxAscender, 8);
  EXPECT_LE(m.lMaxAscender, 13);
  EXPECT_GE(m.lMaxDescender, 2);
  EXPECT_LE(m.lMaxDescender, 5);
  EXPECT_EQ(m.lMaxBaselineExt, m.lMaxAscender + m.lMaxDescender);
  EXPECT_GE(m.lAveCharWidth, 4);
  EXPECT_LE(m.lAveCharWidth, 8);
  EXPECT_GE(m.lMaxCharInc, m.lAveCharWidth);
  EXPECT_GT(m.lXHeight, 3);
  EXPECT_LT(m.lXHeight, m.lMaxAscender);
  EXPECT_EQ(m.sXDeviceRes, 96);
  EXPECT_EQ(m.sNominalPointSize, 80);
  EXPECT_EQ(m.fsType & 1, 0) << "a sans face is proportional";
}

TEST(Font, LargerSizesMeasureLarger) {
  std::string error;
  auto small = Font::open("8.Helv", &error);
  auto large = Font::open("24.Helv", &error);
  ASSERT_TRUE(small && large) << error;
  EXPECT_GT(large->metrics().lMaxBaselineExt, 2 * small->metrics().lMaxBaselineExt);
  EXPECT_EQ(Font::open("8.Helv", &error), small) << "fonts are shared";
}

TEST(Font, MeasuresTextAsDrawn) {
  std::string error;
  auto font = Font::open("8.Helv", &error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->textWidth(""), 0);
  EXPECT_LT(font->textWidth("iiii"), font->textWidth("WWWW"));
  EXPECT_EQ(font->textWidth("ab") + font->textWidth("cd"), font->textWidth("abcd"));
  const LONG width = font->textWidth("Install");
  EXPECT_EQ(font->fitting("Install Path", width), 7u);
  EXPECT_EQ(font->fitting("Install", width), 7u);
  EXPECT_EQ(font->fitting("Install", 0), 0u);
  // Code page 437 bytes are glyphs too: 0x81 is u with diaeresis.
  EXPECT_GT(font->textWidth("\x81"), 0);
  // A tab in a title takes a blank's room and draws no box.
  EXPECT_EQ(font->textWidth("\t"), font->textWidth(" "));
  int glyphs = 0;
  font->render("a\tb", [&](const os2::gpi::GlyphImage&, LONG) { ++glyphs; });
  EXPECT_EQ(glyphs, 2);
}

// The text viewer's font: every character as wide as every other, so that a
// file's columns line up.
TEST(Font, TheSystemMonospacedFontIsFixedPitch) {
  std::string error;
  auto font = Font::open("10.System Monospaced", &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->textWidth("iiii"), font->textWidth("MMMM"));
  EXPECT_EQ(font->textWidth("DATA\\PART1.DAT"), font->textWidth("README        "));
  EXPECT_GT(font->textWidth("i"), 0);
}

TEST(Font, MalformedNamesGiveAClearError) {
  for (const char* name :
       {"Helv", "8.", ".Helv", "x.Helv", "0.Helv", "-8.Helv", "8x.Helv", "99999.Helv", ""}) {
    std::string error;
    EXPECT_EQ(Font::open(name, &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace

namespace {

TEST(Font, MachineWithoutFontsGivesAClearError) {
  // A fontconfig configuration that knows no font directory.
  const std::string config = testing::TempDir() + "/no-fonts.conf";
  {
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << testing::TempDir()
        << "/fc-cache</cachedir></fontconfig>\n";
  }
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  std::string error;
  auto font = Font::open("13.Helv", &error);
  if (old)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(font, nullptr);
  EXPECT_NE(error.find("font found for \"Helv\""), std::string::npos) << error;
  EXPECT_TRUE(Font::open("13.Helv", &error)) << "found again with the machine's fonts: " << error;
  std::filesystem::remove(config);
  std::filesystem::remove_all(testing::TempDir() + "/fc-cache");
}

// Helv takes a face with Helvetica's metrics, the system font a proportional
// sans face; both fall back to the generic sans-serif family.
TEST(Font, ClassicFacesMapToFacesOfTheirMetrics) {
  std::string error;
  auto helv = Font::open("8.Helv", &error);
  ASSERT_TRUE(helv) << error;
  EXPECT_TRUE(helv->family() == "Liberation Sans" || helv->family() == "Nimbus Sans") << helv->family();
  auto system = Font::open("10.System Proportional", &error);
  ASSERT_TRUE(system) << error;
  EXPECT_EQ(system->family(), "DejaVu Sans");
  EXPECT_EQ(system->metrics().fsType & 1, 0);

  // A machine with DejaVu only (and no configuration of its own): Helv is a face it has.
  const std::string config = testing::TempDir() + "/dejavu-only.conf";
  {
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>"
        << testing::TempDir() << "/fc-cache-dejavu</cachedir></fontconfig>\n";
  }
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  auto fallback = Font::open("11.Helv", &error);
  if (old)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  ASSERT_TRUE(fallback) << error;
  EXPECT_EQ(fallback->family().rfind("DejaVu", 0), 0u) << fallback->family();
  std::filesystem::remove(config);
  std::filesystem::remove_all(testing::TempDir() + "/fc-cache-dejavu");
}

}  // namespace
