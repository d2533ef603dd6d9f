#include "Views/MainWindow/Clay/ClaySurface.h"

#include "App/Theme/ClayPalette.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

struct Face {
    QSizeF size;
    qreal radius;
};

// A violet face (a white rim would not show on white) painted alone on a
// plain ground, at `at`.
QImage paintFace(const Face& face, QPointF at, bool dark)
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(ClayPalette::base(dark));
    QPainter painter(&image);
    paintClaySurface(painter, QRectF(at, face.size), face.radius, ClayPalette::accentFill(), false, dark, false);
    return image;
}

} // namespace

// The rims follow each face's own size and radius, whatever was painted
// before and wherever the face lies: faces that differ in one measure only,
// painted in both orders and at two places, come out the same, with the
// light rim along the top and the dark one along the bottom.
TEST(ClaySurface, RimsFollowEachFacesSizeWhereverItLies)
{
    const std::vector<Face> faces = {
        {{60, 30}, 8}, {{60, 31}, 8}, {{61, 30}, 8}, {{60, 30}, 9}, {{40, 40}, 999}, {{40, 41}, 999},
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::vector<QImage> forward, backward;
        for (const Face& face : faces)
            forward.push_back(paintFace(face, QPointF(10, 10), dark));
        for (auto it = faces.rbegin(); it != faces.rend(); ++it)
            backward.push_back(paintFace(*it, QPointF(10, 10), dark));
        std::reverse(backward.begin(), backward.end());
        for (size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(forward[i], backward[i]);
            const QImage moved = paintFace(faces[i], QPointF(37, 23), dark);
            EXPECT_EQ(forward[i].copy(10, 10, 70, 50), moved.copy(37, 23, 70, 50));
            // Mid-width, the first row inside is lit, the middle is the face,
            // the last row inside is shaded.
            const int x = 10 + int(faces[i].size.width() / 2);
            const int bottom = 10 + int(faces[i].size.height()) - 1;
            const QColor face = ClayPalette::accentFill();
            EXPECT_EQ(QColor(forward[i].pixel(x, 10 + int(faces[i].size.height() / 2))), face);
            EXPECT_NE(QColor(forward[i].pixel(x, 10)), face);
            EXPECT_NE(QColor(forward[i].pixel(x, bottom)), face);
        }
        // Neighbouring sizes paint differently: no face borrows another's rims.
        EXPECT_NE(forward[0], forward[1]);
        EXPECT_NE(forward[0], forward[2]);
    }
}
