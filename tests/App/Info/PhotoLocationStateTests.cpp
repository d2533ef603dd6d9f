#include "App/Info/PhotoLocationState.h"

#include <gtest/gtest.h>

namespace {

using Key = PhotoLocationState::Key;
using Loading = PhotoLocationState::Loading;
using NoLocation = PhotoLocationState::NoLocation;
using Located = PhotoLocationState::Located;

} // namespace

TEST(PhotoLocationState, ShowsOnlyTheAnswerForTheCurrentFileAndVersion)
{
    const Key first{QStringLiteral("/p/a.jpg"), 100};
    const Key second{QStringLiteral("/p/b.jpg"), 100};
    const PhotoCoordinate paris = *PhotoCoordinate::make(48.8584, 2.2945);
    const PhotoCoordinate sydney = *PhotoCoordinate::make(-33.8568, 151.2153);

    PhotoLocationState s;
    EXPECT_EQ(s.view(), PhotoLocationState::View(Loading{}));
    EXPECT_FALSE(s.apply(first, paris)); // nothing shown yet

    EXPECT_TRUE(s.setCurrent(first));
    EXPECT_FALSE(s.setCurrent(first)); // same key: no new lookup
    EXPECT_TRUE(s.setCurrent(second));
    // The first file's lookup ends late: dropped.
    EXPECT_FALSE(s.apply(first, paris));
    EXPECT_EQ(s.view(), PhotoLocationState::View(Loading{}));
    EXPECT_TRUE(s.apply(second, sydney));
    EXPECT_EQ(s.view(), PhotoLocationState::View(Located{QStringLiteral("-33.856800"), QStringLiteral("151.215300"), sydney}));

    // The same file saved again: loading until its new answer.
    const Key resaved{second.path, 200};
    EXPECT_TRUE(s.setCurrent(resaved));
    EXPECT_EQ(s.view(), PhotoLocationState::View(Loading{}));
    EXPECT_FALSE(s.apply(second, sydney));
    EXPECT_TRUE(s.apply(resaved, std::nullopt));
    EXPECT_EQ(s.view(), PhotoLocationState::View(NoLocation{}));

    // Back to a file shown before: loading again, never its old answer.
    EXPECT_TRUE(s.setCurrent(first));
    EXPECT_EQ(s.view(), PhotoLocationState::View(Loading{}));
}
