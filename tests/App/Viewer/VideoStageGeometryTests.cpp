#include "App/Viewer/VideoStageGeometry.h"

#include <gtest/gtest.h>

namespace {

QSize turned(QSize size, int quarterTurns)
{
    return quarterTurns % 2 ? size.transposed() : size;
}

} // namespace

// Whatever the clip's shape and turn, and however the player is sized (a
// window, full screen on a wide or a tall screen), the picture lies whole in
// the stage and the stage ends above the control bar, clear of the focus
// ring along the edge.
TEST(VideoStageGeometry, ThePictureEndsAboveTheBarForEveryTurnAndShape)
{
    const struct {
        const char* name;
        QSize clip;
    } clips[] = {
        {"1080p", QSize(1920, 1080)},
        {"upright 1080 x 1920", QSize(1080, 1920)},
        {"square", QSize(500, 500)},
        {"a sliver", QSize(4000, 3)},
    };
    const QRect areas[] = {QRect(16, 64, 1248, 560), QRect(0, 0, 1920, 1080), QRect(0, 0, 1080, 1920),
                           QRect(0, 0, 400, 400)};
    constexpr int bar = 40;
    constexpr int ring = 3;
    for (const auto& clip : clips) {
        for (int turns = 0; turns < 4; ++turns) {
            for (const QRect& area : areas) {
                SCOPED_TRACE(testing::Message() << clip.name << ", " << turns * 90 << " degrees, in " << area.width()
                                                << " x " << area.height());
                const QRect local(QPoint(), area.size());
                const VideoStageGeometry::Layout layout = VideoStageGeometry::layout(local, bar, ring);
                EXPECT_EQ(layout.controls.height(), bar);
                EXPECT_LT(layout.stage.bottom(), layout.controls.top());
                EXPECT_TRUE(local.adjusted(ring, ring, -ring, -ring).contains(layout.stage));
                const QRect picture = VideoStageGeometry::fitted(layout.stage, turned(clip.clip, turns));
                ASSERT_FALSE(picture.isEmpty());
                EXPECT_TRUE(layout.stage.contains(picture));
                EXPECT_LT(picture.bottom(), layout.controls.top());
                // Fitted: it touches two opposite sides of the stage.
                EXPECT_TRUE(picture.width() == layout.stage.width() || picture.height() == layout.stage.height());
            }
        }
    }
}

TEST(VideoStageGeometry, NoStageInAPlayerTooSmallForTheBar)
{
    const VideoStageGeometry::Layout layout = VideoStageGeometry::layout(QRect(0, 0, 200, 50), 40, 3);
    EXPECT_TRUE(layout.stage.isEmpty());
    EXPECT_TRUE(VideoStageGeometry::fitted(layout.stage, QSize(1920, 1080)).isEmpty());
}
