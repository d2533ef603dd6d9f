/*
 * Checks the arithmetic that turns and mirrors a video by its display matrix alone.
 * VideoTransform::compose() adds quarter turns to a matrix, and VideoOrientation reads a matrix
 * back as a mirror followed by clockwise turns, from which it derives a filter chain and an image
 * transform. The last test joins both sides by following one marked pixel through the matrix and
 * through the image.
 */
#include "Services/VideoOrientation.h"
#include "Services/VideoTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The value 1.0 in the 16.16 fixed point of the matrix entries.
constexpr std::int32_t kOne = 1 << 16;

// A matrix from its six affine values in plain numbers.
DisplayMatrix affine(double a, double b, double c, double d, double x = 0, double y = 0)
{
    // Rounding turns the tiny remainder of cos(90°) into a true 0. A shift of 1920 is stored as
    // 125829120; magnitudes from 32768 on do not fit.
    auto f = [](double v) { return std::int32_t(std::lround(v * kOne)); };
    // A point maps to x' = a*x + c*y + x shift and y' = b*x + d*y + y shift. The last entry has 30
    // fraction bits, so 1 << 30 is its 1.0.
    return {f(a), f(b), 0, f(c), f(d), 0, f(x), f(y), 1 << 30};
}

// Clockwise on screen, as y grows downwards: 90 degrees sends (1, 0) to (0, 1). It has no shift,
// so it suits only checks of direction.
DisplayMatrix rotation(double degrees)
{
    const double r = degrees * M_PI / 180;
    return affine(std::cos(r), std::sin(r), -std::sin(r), std::cos(r));
}

} // namespace

TEST(VideoTransformTest, QuarterTurnsOfAPicture)
{
    const DisplayMatrix flip = affine(-1, 0, 0, 1, 1920, 0);
    // Width and height are those of the stored picture, before the source matrix. The shift keeps
    // the result at positive coordinates: one turn sends (0, 0) to (1080, 0). On a phone's turn
    // the picture is already 1080 wide and 1920 high, so the next turn moves that corner on to
    // (1920, 1080).
    const struct {
        const char* what;
        std::optional<DisplayMatrix> source;
        int width, height, turns;
        DisplayMatrix expected;
    } cases[] = {
        {"one turn of an unturned 1920×1080", std::nullopt, 1920, 1080, 1, affine(0, 1, -1, 0, 1080, 0)},
        {"two turns", std::nullopt, 1920, 1080, 2, affine(-1, 0, 0, -1, 1920, 1080)},
        {"three turns", std::nullopt, 1920, 1080, 3, affine(0, -1, 1, 0, 0, 1920)},
        {"-1 is 3", std::nullopt, 1920, 1080, -1, affine(0, -1, 1, 0, 0, 1920)},
        {"-5 is 3", std::nullopt, 1920, 1080, -5, affine(0, -1, 1, 0, 0, 1920)},
        {"4 is 0", std::nullopt, 1920, 1080, 4, VideoTransform::identity()},
        {"0 keeps a phone's matrix as it is", affine(0, 1, -1, 0, 1080, 0), 1920, 1080, 0, affine(0, 1, -1, 0, 1080, 0)},
        {"a turn on a phone's turn", affine(0, 1, -1, 0, 1080, 0), 1920, 1080, 1, affine(-1, 0, 0, -1, 1920, 1080)},
        {"three on a phone's turn come back upright", affine(0, 1, -1, 0, 1080, 0), 1920, 1080, 3,
         VideoTransform::identity()},
        {"a mirror keeps its mirror", flip, 1920, 1080, 1, affine(0, -1, -1, 0, 1080, 1920)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VideoTransform::compose(c.source, c.width, c.height, c.turns), c.expected);
    }
}

TEST(VideoOrientationTest, NearestQuarterTurnAndMirror)
{
    // Only direction counts, not scale: -100° equals 260°, nearest to 270°, so three turns. A
    // negative a*d - b*c means mirrored, and the mirror comes before the turns, which makes an
    // upside-down mirror two turns.
    const struct {
        const char* what;
        std::optional<DisplayMatrix> matrix;
        int turns;
        bool mirrored;
        const char* chain;
    } cases[] = {
        {"none", std::nullopt, 0, false, ""},
        {"identity", VideoTransform::identity(), 0, false, ""},
        {"90° clockwise", rotation(90), 1, false, "lavfi-transpose=dir=clock"},
        {"180°", rotation(180), 2, false, "lavfi-hflip,lavfi-vflip"},
        {"270°", rotation(270), 3, false, "lavfi-transpose=dir=cclock"},
        {"30° is nearest none", rotation(30), 0, false, ""},
        {"50° is nearest one turn", rotation(50), 1, false, "lavfi-transpose=dir=clock"},
        {"-100° is nearest three", rotation(-100), 3, false, "lavfi-transpose=dir=cclock"},
        {"scaled turn", affine(0, 2, -2, 0), 1, false, "lavfi-transpose=dir=clock"},
        {"mirror", affine(-1, 0, 0, 1), 0, true, "lavfi-hflip"},
        {"upside-down mirror", affine(1, 0, 0, -1), 2, true, "lavfi-vflip"},
        {"mirror then a turn", affine(0, -1, -1, 0), 1, true, "lavfi-hflip,lavfi-transpose=dir=clock"},
        {"all zero", affine(0, 0, 0, 0), 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VideoOrientation o = VideoOrientation::from(c.matrix);
        EXPECT_EQ(o.quarterTurns, c.turns);
        EXPECT_EQ(o.mirrored, c.mirrored);
        EXPECT_EQ(o.filterChain().toStdString(), c.chain);
    }
}

// What the matrix does to a picture and what the image transform does must
// agree: a marked corner lands in the same place.
TEST(VideoOrientationTest, ImageTransformMovesTheCornerWhereTheMatrixDoes)
{
    // Unequal sides, so that a mix-up of width and height shows.
    const int w = 4, h = 2;
    for (const bool mirror : {false, true}) {
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(::testing::Message() << "mirror " << mirror << ", turns " << turns);
            const std::optional<DisplayMatrix> start =
                mirror ? std::optional(affine(-1, 0, 0, 1, w, 0)) : std::nullopt;
            const DisplayMatrix m = VideoTransform::compose(start, w, h, turns);
            // The centre of the top-left pixel, mapped by the matrix.
            const double px = (m[0] * 0.5 + m[3] * 0.5 + m[6]) / kOne;
            // The pixel's centre is followed because its outer corner can land on the far edge.
            // One unmirrored turn sends (0.5, 0.5) to (1.5, 0.5), which truncates to pixel (1, 0);
            // the corner (0, 0) would give x = 2, outside the turned picture's width of 2.
            const double py = (m[1] * 0.5 + m[4] * 0.5 + m[7]) / kOne;
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(Qt::black);
            image.setPixel(0, 0, qRgb(255, 0, 0));
            const QImage shown = image.transformed(VideoOrientation::from(m).imageTransform());
            ASSERT_EQ(shown.size(), turns % 2 ? QSize(h, w) : QSize(w, h));
            EXPECT_EQ(shown.pixel(int(px), int(py)), qRgb(255, 0, 0));
            // turned() takes no picture size: the shift, the only part that depends on it, does
            // not affect the orientation.
            EXPECT_EQ(VideoOrientation::turned(start, turns), VideoOrientation::from(m));
        }
    }
}
