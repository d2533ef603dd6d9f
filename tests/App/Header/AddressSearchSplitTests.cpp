#include "App/Header/AddressSearchSplit.h"

#include <gtest/gtest.h>

TEST(AddressSearchSplit, TheAddressBarGivesWayFirstAndNeitherGoesBelowItsMinimum)
{
    // Address at least 60, search 100 to 180, 6 apart.
    struct Case {
        int room;
        int address;
        int search;
    } cases[] = {
        {1000, 814, 180}, // room to spare: the search field at its widest
        {246, 60, 180},   // the address bar down to its minimum
        {245, 60, 179},   // then the search field narrows
        {166, 60, 100},   // both at their minimum
        {100, 60, 100},   // too little room: still the minimums
        {-50, 60, 100},
    };
    for (const Case& c : cases) {
        const AddressSearchSplit split = AddressSearchSplit::of(c.room, 6, 60, 100, 180);
        EXPECT_EQ(split.address, c.address) << c.room;
        EXPECT_EQ(split.search, c.search) << c.room;
        if (c.room >= 166) {
            EXPECT_EQ(split.address + 6 + split.search, c.room) << c.room;
        }
    }
}
