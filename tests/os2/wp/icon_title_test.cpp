// Titles under desktop icons: wrapped, and cut visibly when they do not fit.
#include "os2/wp/icon_title.h"

#include <gtest/gtest.h>

#include "os2/pm/fonts.h"

namespace {

TEST(IconTitleTest, WrapsShortTitlesAndCutsWhatDoesNotFitWithAnEllipsis) {
  auto font = os2::pm::fontNamed(os2::pm::kSystemFont);
  ASSERT_TRUE(font);
  const LONG width = font->textWidth("Vandrel for OS/2");
  struct Case {
    std::string title;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Vandrel", {"Vandrel"}},
      {"Vandrel for OS/2 Read me", {"Vandrel for OS/2", "Read me"}},
  };
  for (const Case& c : cases) {
    auto lines = os2::wp::iconTitleLines(*font, c.title, width, 2);
    EXPECT_EQ(lines, c.lines) << c.title;
  }
  // More than two lines: the second ends in an ellipsis, within the width.
  auto lines = os2::wp::iconTitleLines(*font, "Vandrel for OS/2 Vandrel for OS/2 Vandrel for OS/2", width, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Vandrel for OS/2");
  EXPECT_TRUE(lines[1].starts_with("Vandrel for") && lines[1].ends_with("...")) << lines[1];
  EXPECT_LE(font->textWidth(lines[1]), width) << lines[1];
  // A word wider than the cell is cut on its own line.
  lines = os2::wp::iconTitleLines(*font, "VANDRELFOROS2VANDRELFOROS2 x", width, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("VANDREL") && lines[0].ends_with("...")) << lines[0];
  EXPECT_LE(font->textWidth(lines[0]), width) << lines[0];
  EXPECT_EQ(lines[1], "x");
}

}  // namespace
