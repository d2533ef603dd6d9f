/*
 * Checks the arithmetic that places tiles in the grid, with no widget involved. A GridLayout is
 * built from a tile width, a viewport width and an optional bottom inset; the tile size comes
 * first, then the column count, then the gap that spreads the columns over the width. Frames, hit
 * tests, visible ranges and scroll positions all rest on those numbers. Most tests use 120 wide
 * tiles in a 600 wide view, which gives 4 columns 152 apart and rows 156 apart.
 */
#include "App/Browser/GridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(GridLayout, TileSizeAndThumbnailPixelsFollowTheClampedWidth)
{
    // Widths are held between 90 and 240, and one that is not finite becomes 120 instead of going
    // to a limit. The height is 1.2 times the width, and the thumbnail asks for twice the width in
    // pixels.
    struct Case {
        double width;
        QSizeF size;
        int pixels;
    };
    const Case cases[] = {
        {90, {90, 108}, 180},    {120, {120, 144}, 240},  {150, {150, 180}, 300},
        {240, {240, 288}, 480},  {100.25, {100.25, 120.3}, 201}, // 200.5 rounds away from zero
        {0, {90, 108}, 180},     {-40, {90, 108}, 180},   {89.9, {90, 108}, 180},
        {10000, {240, 288}, 480}, {NaN, {120, 144}, 240}, {Inf, {120, 144}, 240},
        {-Inf, {120, 144}, 240},
    };
    for (const Case& c : cases) {
        const GridLayout layout(c.width, 600);
        // QSizeF compares with a tolerance, so 100.25 × 1.2 need not equal 120.3 to the last bit.
        EXPECT_EQ(layout.itemSize(), c.size) << c.width;
        EXPECT_EQ(layout.maxPixelSize(), c.pixels) << c.width;
    }
}

TEST(GridLayout, ColumnsAreTheWholeTilesThatFitAtTheMinimumSpacing)
{
    // The insets take 24, and one spacing of 8 is added back because n tiles have only n - 1 gaps.
    // Two tiles of 120 need exactly 272: at 271.9 the quotient is 255.9 / 128, just under 2, and
    // one column is left.
    struct Case {
        double viewport;
        double width;
        int columns;
    };
    const Case cases[] = {
        {600, 120, 4},            // trunc((600 - 24 + 8) / 128)
        {24 + 120, 120, 1},       {24 + 2 * 120 + 8, 120, 2}, {24 + 2 * 120 + 7.9, 120, 1},
        {50, 120, 1},             // narrower than one tile still shows one column
        {0, 120, 1},              {NaN, 120, 1}, {-100, 120, 1},
        {1600, 90, 16},           {1600, 240, 6},
        {600, 0, 5},              // 0 is taken as 90
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridLayout(c.width, c.viewport).columns(), c.columns) << c.viewport << " " << c.width;
}

TEST(GridLayout, InsetsKeepTheBottomInsetBelowTheLastRow)
{
    EXPECT_EQ(GridLayout(120, 600).insets(), QMarginsF(12, 12, 12, 12));
    // The third argument adds to the fixed inset of 12, giving 76; NaN and negative values add
    // nothing.
    EXPECT_EQ(GridLayout(120, 600, 64).insets(), QMarginsF(12, 12, 12, 76));
    EXPECT_EQ(GridLayout(120, 600, NaN).insets(), QMarginsF(12, 12, 12, 12));
    EXPECT_EQ(GridLayout(120, 600, -5).insets(), QMarginsF(12, 12, 12, 12));

    // Two rows of 144 with 12 between, insets above and below.
    EXPECT_DOUBLE_EQ(GridLayout(120, 600, 64).contentHeight(5), 12 + 144 + 12 + 144 + 76);
    // Without items there are no rows and no line gaps, so only the two insets remain.
    EXPECT_DOUBLE_EQ(GridLayout(120, 600, 64).contentHeight(0), 12 + 76);
}

TEST(GridLayout, ColumnsShareOneXOnEveryRowAndAFullRowSpansTheWidth)
{
    const GridLayout layout(120, 600);
    // 576 - 4 * 120 = 96 spread over three gaps.
    EXPECT_DOUBLE_EQ(layout.columnGap(), 32);
    // Item 5 is row 1, column 1: x is 12 + 152 = 164 and y is 12 + 156 = 168.
    EXPECT_EQ(layout.frame(0), QRectF(12, 12, 120, 144));
    EXPECT_EQ(layout.frame(3).right(), 600 - 12);
    EXPECT_EQ(layout.frame(5), QRectF(164, 168, 120, 144));
    EXPECT_EQ(layout.frame(9).x(), layout.frame(1).x());

    // One column: no gap to widen.
    EXPECT_EQ(GridLayout(120, 100).frame(2), QRectF(12, 12 + 2 * 156, 120, 144));
}

TEST(GridLayout, IndexAtFindsTilesButNotGapsInsetsOrEmptyPlaces)
{
    const GridLayout layout(120, 600); // columns at 12, 164, 316, 468; rows at 12, 168
    // The index is empty when no tile lies under the point, which includes a free place in the
    // last row: (470, 170) would be item 7, but there are only 6.
    struct Case {
        QPointF point;
        std::optional<int> index;
    };
    const Case cases[] = {
        {{12, 12}, 0},           {{131.9, 155.9}, 0},  {{132, 50}, std::nullopt}, // right edge is open
        {{150, 50}, std::nullopt}, // column gap
        {{50, 160}, std::nullopt}, // line gap
        {{5, 50}, std::nullopt},   {{50, 5}, std::nullopt}, {{-1, -1}, std::nullopt},
        {{170, 170}, 5},         {{470, 170}, std::nullopt}, // row 1, column 3: beyond 6 items
        {{590, 50}, std::nullopt}, {{50, 400}, std::nullopt}, {{NaN, 50}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.indexAt(c.point, 6), c.index) << c.point.x() << "," << c.point.y();
}

TEST(GridLayout, VisibleRangeCoversTheRowsThatMeetTheViewport)
{
    const GridLayout layout(120, 600); // 4 columns, rows every 156 from y 12
    using R = GridLayout::Range;
    // The range is half open, and extra adds rows on both sides before it is cut to the items that
    // exist. From 160 with height 10 the view reaches 170 and meets row 1, which starts at 168;
    // one extra row each way makes that rows 0 to 2, items 0 to 12. From 157 it ends at 167, still
    // in the gap, and the range is empty.
    struct Case {
        double top;
        double height;
        int count;
        int extra;
        R range;
    };
    const Case cases[] = {
        {0, 300, 100, 0, {0, 8}},       {0, 300, 100, 1, {0, 12}}, // row 1 starts at 168
        {160, 10, 100, 0, {4, 8}},      {157, 10, 100, 0, {}},     // inside the line gap
        {160, 10, 100, 1, {0, 12}},     {0, 1000, 6, 0, {0, 6}},   {5000, 500, 6, 0, {}},
        {0, 300, 0, 0, {}},             {0, 0, 100, 0, {}},        {NaN, 300, 100, 0, {}},
        {-500, 600, 100, 0, {0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.visibleRange(c.top, c.height, c.count, c.extra), c.range) << c.top << " " << c.height;

    // 100,000 items: the end of the list is reached by arithmetic.
    const GridLayout wide(120, 1600);
    // 1600 wide gives 12 columns, so there are 8334 rows and the last one starts at item 99996
    // with only four tiles.
    const int rows = wide.rows(100000);
    const GridLayout::Range last = wide.visibleRange(wide.rowY(rows - 1), 1000, 100000);
    EXPECT_EQ(last.end, 100000);
    EXPECT_EQ(last.first, (rows - 1) * wide.columns());
}

TEST(GridLayout, RubberBandMeetsEveryTileItTouches)
{
    const GridLayout layout(120, 600);
    // Dragged from bottom right to top left, so the rectangle has a negative size and must be
    // normalized before it is compared with the tiles.
    EXPECT_EQ(layout.indexesIn(QRectF(QPointF(200, 200), QPointF(0, 0)), 100), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(layout.indexesIn(QRectF(140, 0, 20, 1000), 100), (std::vector<int>{})); // a column gap
    EXPECT_EQ(layout.indexesIn(QRectF(0, 0, 600, 1000), 5), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(GridLayout, ScrollingBringsATileToTheNearerEdge)
{
    const GridLayout layout(120, 600); // row r at 12 + 156 r, 144 high
    // The arguments are the item, the current scroll position and the view's height. Item 12 is in
    // row 3, which ends at 624, so a view of 400 scrolls to 224.
    EXPECT_DOUBLE_EQ(layout.scrolledToShow(12, 0, 400), 12 + 3 * 156 + 144 - 400); // below: bottom edge
    EXPECT_DOUBLE_EQ(layout.scrolledToShow(8, 1000, 400), 12 + 2 * 156);             // above: top edge
    EXPECT_DOUBLE_EQ(layout.scrolledToShow(4, 100, 400), 100);                       // in view: stays
    EXPECT_DOUBLE_EQ(layout.scrolledToShow(1, 500, 400), 0);                         // first row: with its inset
    EXPECT_DOUBLE_EQ(layout.scrolledToShow(8, 0, 100), 12 + 2 * 156);                // taller than the view
}

TEST(GridLayout, APageIsTheWholeRowsTheViewShows)
{
    const GridLayout layout(120, 600); // rows 144 high, 12 apart
    // n rows need 144 n + 12 (n - 1): three take 456, and 455 shows only two. The result never
    // falls below 1, so paging still moves in a view lower than a tile.
    const struct {
        double height;
        int rows;
    } cases[] = {
        {3 * 144 + 2 * 12, 3}, {3 * 144 + 2 * 12 - 1, 2}, {500, 3}, {144, 1}, {100, 1}, {0, 1}, {-5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.rowsPerPage(c.height), c.rows) << c.height;
}
