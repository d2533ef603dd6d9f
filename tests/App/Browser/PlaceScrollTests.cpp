#include "App/Browser/PlaceScroll.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    const char* what;
    quint64 place;
    bool listing;
    bool listReplaced;
    bool top;
};

// Runs the updates of one walk through places on one view.
void walk(const char* name, const std::vector<Step>& steps)
{
    SCOPED_TRACE(name);
    PlaceScroll scroll;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(scroll.startsAtTop(s.place, s.listing, s.listReplaced), s.top);
    }
}

} // namespace

// A folder shown anew starts at the top when it is named and once more when
// its own list arrives; nothing else in the same place moves the view.
TEST(PlaceScroll, ANewPlaceStartsAtTheTopWhenNamedAndWhenItsListArrives)
{
    walk("up to the parent: named while listed, then its list",
         {{"the first folder", 1, false, true, true},
          {"a file added to it", 1, false, true, false},
          {"its refresh", 1, true, false, false},
          {"the refresh's list", 1, false, true, false},
          {"the parent named, the old list still shown", 2, true, false, true},
          {"the search cleared on the old list", 2, true, true, false},
          {"the parent's list", 2, false, true, true},
          {"a rename in the parent", 2, false, true, false}});
    walk("named and listed within one update",
         {{"the first folder", 1, false, true, true},
          {"the next, listed at once", 2, false, true, true},
          {"its pixel sizes", 2, false, false, false}});
    walk("an album of the very files of the folder before",
         {{"the folder", 1, false, true, true},
          {"the album named", 2, true, false, true},
          {"the same rows", 2, false, false, false},
          {"a later change keeps the place", 2, false, true, false}});
    walk("back to a place the view did not show in between",
         {{"A", 1, false, true, true}, {"A again, asked anew (B was an empty page)", 3, false, true, true}});
    walk("the place asked for again from outside, same rows",
         {{"the folder", 4, false, true, true},
          {"asked again: named", 5, true, false, true},
          {"its rows, the same", 5, false, false, false}});
}
