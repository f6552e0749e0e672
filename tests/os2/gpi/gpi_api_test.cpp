// The graphics calls: bitmaps from resources, font metrics and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "os2/gpi.h"
#include "os2/gpi/error_hook.h"
#include "os2/gpi/font.h"
#include "os2/gpi/handles.h"
#include "os2/gpi/screen.h"
#include "os2/gpi/services.h"
#include "os2/win.h"
#include "tests/os2/gpi/bitmap_bytes.h"

namespace {

// The error hook is a plain function that can carry no state, so what it hears is kept here and
// cleared before each test.
std::vector<ERRORID> reported;
void record(ERRORID error) { reported.push_back(error); }

class GpiCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    reported.clear();
    os2::gpi::setErrorHook(record);
    hps = os2::gpi::presentationSpaces().add(
        std::make_shared<os2::gpi::PresentationSpace>(screen, POINTL{0, 0}, screen.bounds()));
  }
  // This runs before the members are destroyed, so the space leaves the handle table while its
  // screen still exists.
  void TearDown() override {
    os2::gpi::presentationSpaces().remove(hps);
    os2::gpi::setErrorHook(nullptr);
  }

  os2::gpi::Screen screen{8, 8};
  HPS hps = NULLHANDLE;
};

TEST_F(GpiCalls, BitmapParametersComeFromTheDecodedResource) {
  // The stream is one run of 249 pixels of index 0, then the end-of-bitmap code 0, 1. The width
  // still fits the single count byte of a run.
  const auto file = gpitest::bitmap2(249, 1, 8, 1, {0x123456}, {249, 0, 0, 1});
  std::string error;
  const HBITMAP hbm = os2::gpi::createBitmap(file, &error);
  ASSERT_NE(hbm, NULLHANDLE) << error;
  BITMAPINFOHEADER info;
  // The filler makes an untouched field recognisable: a 16-bit cx that was not written reads
  // 0xEFEF.
  std::memset(&info, 0xEF, sizeof info);
  ASSERT_EQ(GpiQueryBitmapParameters(hbm, &info), TRUE);
  EXPECT_EQ(info.cbFix, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(info.cx, 249);
  EXPECT_EQ(info.cy, 1);
  EXPECT_EQ(info.cPlanes, 1);
  EXPECT_EQ(info.cBitCount, 8);

  ASSERT_EQ(GpiDeleteBitmap(hbm), TRUE);
  std::memset(&info, 0xEF, sizeof info);
  EXPECT_EQ(GpiQueryBitmapParameters(hbm, &info), FALSE);
  EXPECT_EQ(info.cx, 0xEFEF) << "a failed call writes nothing";
  EXPECT_EQ(GpiDeleteBitmap(hbm), FALSE);
  EXPECT_EQ(GpiQueryBitmapParameters(hps, &info), FALSE) << "an HPS is no HBITMAP";
  // One report for each failed call: the query after the deletion, the second deletion and the
  // query with an HPS.
  EXPECT_EQ(reported.size(), 3u);
}

TEST_F(GpiCalls, MalformedResourceGivesNoBitmap) {
  auto file = gpitest::bitmap2(4, 1, 8, 1, {0}, {5, 0, 0, 1});  // a run past the line
  std::string error;
  EXPECT_EQ(os2::gpi::createBitmap(file, &error), NULLHANDLE);
  EXPECT_NE(error.find("RLE8"), std::string::npos) << error;
}

TEST_F(GpiCalls, FontMetricsCopyAsManyBytesAsAsked) {
  std::string error;
  auto font = os2::gpi::Font::open("8.Helv", &error);
  ASSERT_TRUE(font) << error;
  os2::gpi::presentationSpaces().find(hps)->setFont(font);

  FONTMETRICS metrics;
  std::memset(&metrics, 0xEF, sizeof metrics);
  ASSERT_EQ(GpiQueryFontMetrics(hps, sizeof metrics, &metrics), TRUE);
  EXPECT_EQ(metrics.lAveCharWidth, font->metrics().lAveCharWidth);
  EXPECT_EQ(metrics.lMaxBaselineExt, font->metrics().lMaxBaselineExt);

  std::memset(&metrics, 0xEF, sizeof metrics);
  // The family name is the first field and FACESIZE bytes long, so this length ends just before
  // szFacename, whose first byte must keep the filler.
  ASSERT_EQ(GpiQueryFontMetrics(hps, FACESIZE, &metrics), TRUE);
  EXPECT_STREQ(metrics.szFamilyname, font->family().c_str());
  EXPECT_EQ(static_cast<unsigned char>(metrics.szFacename[0]), 0xEF);

  EXPECT_EQ(GpiQueryFontMetrics(hps, -1, &metrics), FALSE);
  // The next number after hps was never handed out. This call and the one with a negative length
  // make up the two reports.
  EXPECT_EQ(GpiQueryFontMetrics(hps + 1, sizeof metrics, &metrics), FALSE);
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(GpiCalls, DefaultFontIsFoundWithoutBeingSet) {
  FONTMETRICS metrics{};
  ASSERT_EQ(GpiQueryFontMetrics(hps, sizeof metrics, &metrics), TRUE);
  // The size is in tenths of a point, so the default font has 10 points.
  EXPECT_EQ(metrics.sNominalPointSize, 100);
  EXPECT_GT(metrics.lMaxBaselineExt, 0);
}

TEST_F(GpiCalls, ColoursAreCheckedAndKept) {
  EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
  EXPECT_EQ(GpiSetColor(hps, CLR_BLUE), TRUE);
  EXPECT_EQ(GpiQueryColor(hps), CLR_BLUE);
  // A refused colour leaves the one set before, CLR_BLUE, in force.
  EXPECT_EQ(GpiSetColor(hps, 99), FALSE);
  EXPECT_EQ(GpiQueryColor(hps), CLR_BLUE);
  EXPECT_EQ(GpiSetColor(NULLHANDLE, CLR_RED), FALSE);
  ASSERT_EQ(reported.size(), 2u);
  // The first report belongs to colour 99, the second to the null handle. An ERRORID joins
  // severity and code, so it is compared with both put together.
  EXPECT_EQ(reported[1], MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HPS));
}

}  // namespace
