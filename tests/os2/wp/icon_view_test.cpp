// The icon grid: places from the top left, selection by click and by arrows.
#include "os2/wp/icon_view.h"

#include <gtest/gtest.h>

#include "os2/win.h"

namespace {

using os2::wp::IconItem;
using os2::wp::IconView;

// Three icons a row fit a view this wide.
constexpr LONG kWidth = 3 * IconView::kCellWidth + 40;

void fiveIcons(IconView& view) {
  view.setArea({0, 0, kWidth, 400});
  std::vector<IconItem> items;
  for (HOBJECT h = 1; h <= 5; ++h) items.push_back({h, "Object " + std::to_string(h), nullptr});
  view.setItems(items);
}

POINTL middle(const RECTL& r) { return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}; }

TEST(IconViewTest, RowsFromTheTopLeft) {
  IconView view;
  fiveIcons(view);
  auto icons = view.icons(NULLHANDLE, {100, 10});
  ASSERT_EQ(icons.size(), 5u);
  EXPECT_EQ(icons[0].title, "Object 1");
  EXPECT_LT(icons[0].rect.xLeft, 100 + 20);           // near the left edge, moved by the offset
  EXPECT_GT(icons[0].rect.yTop, 10 + 400 - 20);       // and the top
  EXPECT_EQ(icons[1].rect.yTop, icons[0].rect.yTop);  // the row goes right
  EXPECT_GT(icons[1].rect.xLeft, icons[0].rect.xLeft);
  EXPECT_EQ(icons[3].rect.xLeft, icons[0].rect.xLeft);  // the fourth starts the next row
  EXPECT_LT(icons[3].rect.yTop, icons[0].rect.yBottom + 1);
  EXPECT_EQ(view.titles(), "Object 1\nObject 2\nObject 3\nObject 4\nObject 5");
}

TEST(IconViewTest, ClickSelectsAndArrowsMoveWithinTheGrid) {
  IconView view;
  fiveIcons(view);
  auto icons = view.icons(NULLHANDLE, {0, 0});
  EXPECT_EQ(view.selectedObject(), NULLHANDLE);
  EXPECT_EQ(view.objectAt(middle(icons[4].rect)), 5u);
  EXPECT_EQ(view.objectAt({kWidth - 2, 2}), NULLHANDLE);  // between icons: nothing
  EXPECT_TRUE(view.selectAt(middle(icons[1].rect)));
  EXPECT_FALSE(view.selectAt(middle(icons[1].rect)));  // already selected
  struct Move {
    USHORT key;
    bool moves;
    HOBJECT then;
  };
  const Move moves[] = {{VK_DOWN, true, 5}, {VK_DOWN, false, 5}, {VK_RIGHT, false, 5},
                        {VK_LEFT, true, 4}, {VK_UP, true, 1},    {VK_LEFT, false, 1},
                        {VK_END, true, 5},  {VK_HOME, true, 1},  {VK_ENTER, false, 1}};
  for (const Move& m : moves) {
    EXPECT_EQ(view.moveSelection(m.key), m.moves) << m.key;
    EXPECT_EQ(view.selectedObject(), m.then) << m.key;
  }
  EXPECT_TRUE(view.selectAt({kWidth - 2, 2}));  // a click beside the icons selects none
  EXPECT_EQ(view.selectedObject(), NULLHANDLE);
}

TEST(IconViewTest, NewContentsKeepTheSelectedObject) {
  IconView view;
  fiveIcons(view);
  view.selectAt(middle(view.icons(NULLHANDLE, {0, 0})[2].rect));
  view.setItems({{9, "New", nullptr}, {3, "Object 3", nullptr}});
  EXPECT_EQ(view.selectedObject(), 3u);
  view.setItems({{9, "New", nullptr}});
  EXPECT_EQ(view.selectedObject(), NULLHANDLE);
}

}  // namespace
