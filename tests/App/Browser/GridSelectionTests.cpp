/*
 * Drives a GridSelection through clicks, toggles, shift ranges, bulk assignment and rubber bands,
 * and compares the Change each gesture returns with the exact indexes it newly selected and
 * deselected. An expected Change is relative to what the calls before it left selected, so steps
 * within a test cannot be reordered or dropped on their own. reset() comes first because it sets
 * the item count that bounds valid indexes. indexes() is expected in ascending order, whatever
 * order the gestures came in.
 */
#include "App/Browser/GridSelection.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<int>;
using Change = GridSelection::Change;

} // namespace

TEST(GridSelection, MouseGesturesReportWhatTheyNewlySelectedAndDeselected)
{
    GridSelection s;
    s.reset(10);

    EXPECT_EQ(s.click(3), (Change{{3}, {}}));
    EXPECT_EQ(s.toggle(7), (Change{{7}, {}}));
    EXPECT_EQ(s.indexes(), (V{3, 7}));
    EXPECT_EQ(s.toggle(3), (Change{{}, {3}}));
    EXPECT_EQ(s.click(7), (Change{{}, {}})); // already the only selection
    EXPECT_EQ(s.click(1), (Change{{1}, {7}}));
    EXPECT_EQ(s.clear(), (Change{{}, {1}}));
    // Clearing drops the anchor too, so a later range cannot start from an item that is no longer
    // selected.
    EXPECT_EQ(s.anchor(), std::nullopt);

    // Out of range: nothing at all.
    s.click(2);
    // With 10 items the valid indexes are 0 to 9: -1 lies just below, 10 is the first one past the
    // end.
    for (int bad : {-1, 10, 1000}) {
        EXPECT_TRUE(s.click(bad).isEmpty());
        EXPECT_TRUE(s.toggle(bad).isEmpty());
        EXPECT_TRUE(s.extendTo(bad).isEmpty());
    }
    EXPECT_EQ(s.indexes(), (V{2}));
}

TEST(GridSelection, ShiftRangesRunFromTheAnchorAndReplaceTheEarlierRange)
{
    GridSelection s;
    s.reset(20);
    s.click(5);
    EXPECT_EQ(s.extendTo(8), (Change{{6, 7, 8}, {}}));
    // A second Shift+click moves the range's far end instead of adding to it.
    EXPECT_EQ(s.extendTo(3), (Change{{3, 4}, {6, 7, 8}}));
    EXPECT_EQ(s.indexes(), (V{3, 4, 5}));

    // What Ctrl+click had selected before the anchor stays.
    s.click(0);
    s.toggle(10);
    EXPECT_EQ(s.extendTo(12), (Change{{11, 12}, {}}));
    // The toggle made 10 the anchor, so the range shrinks from 10–12 to 9–10. Index 10 is in both
    // and is not reported.
    EXPECT_EQ(s.extendTo(9), (Change{{9}, {11, 12}}));
    EXPECT_EQ(s.indexes(), (V{0, 9, 10}));
}

TEST(GridSelection, ShiftWithoutAnAnchorStartsAtTheLowestSelectedItem)
{
    GridSelection s;
    s.reset(20);
    s.assign({12, 4}); // from the state object: no anchor
    EXPECT_EQ(s.anchor(), std::nullopt);
    // The range runs from 4 to 6. 4 was already selected, so only 5 and 6 are new, and 12 is not
    // deselected.
    EXPECT_EQ(s.extendTo(6), (Change{{5, 6}, {}}));

    GridSelection empty;
    empty.reset(20);
    EXPECT_EQ(empty.extendTo(6), (Change{{6}, {}}));
}

TEST(GridSelection, AssigningReportsNothingAndKeepsAnAnchorThatIsStillSelected)
{
    GridSelection s;
    s.reset(100);
    s.click(40);
    s.assign({40, 41, -3, 100, 250}); // indexes not shown are ignored
    EXPECT_EQ(s.indexes(), (V{40, 41}));
    EXPECT_EQ(s.anchor(), 40);
    // The comparison ignores order and the out-of-range 999.
    EXPECT_TRUE(s == (V{41, 40, 999}));
    EXPECT_FALSE(s == (V{41}));

    s.assign({1});
    EXPECT_EQ(s.anchor(), std::nullopt);

    s.reset(3);
    EXPECT_EQ(s.selectedCount(), 0);
    EXPECT_EQ(s.count(), 3);
}

TEST(GridSelection, RubberBandReplacesOrAddsAndReportsEachMove)
{
    GridSelection s;
    s.reset(10);
    s.assign({0, 9});

    s.beginBand(false);
    EXPECT_EQ(s.updateBand({2, 3}), (Change{{2, 3}, {0, 9}}));
    // Each update passes the whole set under the band, and the Change is its difference from the
    // previous one: {2, 3} to {3, 4} gains 4 and loses 2.
    EXPECT_EQ(s.updateBand({3, 4}), (Change{{4}, {2}}));
    s.endBand();
    EXPECT_EQ(s.indexes(), (V{3, 4}));

    s.beginBand(true); // Shift or Ctrl held
    EXPECT_EQ(s.updateBand({6}), (Change{{6}, {}}));
    EXPECT_EQ(s.updateBand({3, 7}), (Change{{7}, {6}})); // 3 was selected before the band
    s.endBand();
    EXPECT_EQ(s.indexes(), (V{3, 4, 7}));
}

TEST(GridSelection, BitsAcrossWordBoundariesInALargeGrid)
{
    GridSelection s;
    s.reset(100000);
    s.click(62);
    // 62 is already selected, so 63 to 129 are reported: 67 indexes, crossing the multiples 64 and
    // 128.
    EXPECT_EQ(s.extendTo(129), Change({[] {
                                           V v;
                                           for (int i = 63; i <= 129; ++i)
                                               v.push_back(i);
                                           return v;
                                       }(),
                                       {}}));
    EXPECT_EQ(s.selectedCount(), 68);
    EXPECT_TRUE(s.contains(64) && s.contains(128) && !s.contains(130));
    s.toggle(99999);
    EXPECT_EQ(s.indexes().back(), 99999);
    EXPECT_EQ(s.clear().deselected.size(), 69u);
}
