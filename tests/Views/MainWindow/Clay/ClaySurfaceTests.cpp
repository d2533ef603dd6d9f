#include "Views/MainWindow/Clay/ClaySurface.h"

#include "App/Theme/ClayPalette.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <functional>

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

// Surfaces are kept as pictures per look: a lifted and a resting face, light
// and dark, and each ratio come out as their own, in whichever order they
// are painted, and a ratio-2 face has ratio-2 rims, not doubled ratio-1 ones.
TEST(ClaySurface, KeptSurfacesFollowLiftDarknessAndRatio)
{
    struct Look {
        bool lifted, dark;
        qreal dpr;
    };
    const std::vector<Look> looks = {{false, false, 1}, {true, false, 1}, {false, true, 1},
                                     {true, true, 1},   {false, false, 2}, {true, false, 2}};
    const QRectF face(30, 30, 60, 28);
    const auto paint = [&](const Look& look) {
        QImage image((QSizeF(120, 90) * look.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(look.dpr);
        image.fill(ClayPalette::base(look.dark));
        QPainter painter(&image);
        paintClaySurface(painter, face, 10, ClayPalette::accentFill(), look.lifted, look.dark);
        return image;
    };
    std::vector<QImage> forward, backward;
    for (const Look& look : looks)
        forward.push_back(paint(look));
    for (auto it = looks.rbegin(); it != looks.rend(); ++it)
        backward.push_back(paint(*it));
    std::reverse(backward.begin(), backward.end());
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look& look = looks[i];
        SCOPED_TRACE(testing::Message() << "lifted " << look.lifted << " dark " << look.dark << " ratio " << look.dpr);
        EXPECT_EQ(forward[i], backward[i]);
        // The light rim is 1.5 deep: three device rows at ratio 2, then the face.
        if (look.dpr == 2) {
            const int x = int(face.center().x() * 2), top = int(face.top() * 2);
            EXPECT_NE(QColor(forward[i].pixel(x, top + 2)), ClayPalette::accentFill());
            EXPECT_EQ(QColor(forward[i].pixel(x, top + 3)), ClayPalette::accentFill());
        }
    }
    EXPECT_NE(forward[0], forward[2]) << "light and dark";
    // Each lifted face (odd) casts a deeper shadow 6 below it than the
    // resting one before it.
    const auto shade = [&](size_t i) {
        const QPoint below(int(face.center().x() * looks[i].dpr), int((face.bottom() + 6) * looks[i].dpr));
        const QColor ground = ClayPalette::base(looks[i].dark), seen = forward[i].pixel(below);
        return std::abs(ground.red() - seen.red()) + std::abs(ground.green() - seen.green())
             + std::abs(ground.blue() - seen.blue());
    };
    for (size_t i = 1; i < looks.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_GT(shade(i), shade(i - 1) + 3);
    }
}

// The kept picture, laid where the face lies, shows what painting the face,
// its rims and its shadow in place shows (a hair off whole pixels paints in
// place), under a translucent painter too.
TEST(ClaySurface, KeptPictureShowsWhatPaintingInPlaceShows)
{
    struct Look {
        bool lifted, dark;
        qreal opacity, dpr;
    };
    const Look looks[] = {{false, false, 1, 1}, {true, false, 1, 1}, {false, true, 0.45, 1},
                          {true, true, 1, 2},   {false, false, 0.45, 2}};
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << "lifted " << look.lifted << " dark " << look.dark << " opacity "
                                        << look.opacity << " ratio " << look.dpr);
        const auto paint = [&](qreal dx) {
            QImage image((QSizeF(120, 90) * look.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(look.dpr);
            image.fill(ClayPalette::base(look.dark));
            QPainter painter(&image);
            painter.setOpacity(look.opacity);
            paintClaySurface(painter, QRectF(30 + dx, 30, 60, 28), 10, ClayPalette::surface(look.dark), look.lifted,
                             look.dark);
            // Any kept face: a capsule with a translucent crescent over it.
            painter.translate(dx, 0);
            paintKept(painter, QRect(30, 62, 50, 20), QStringLiteral("test/capsule"), [](QPainter& p, const QRectF& r) {
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath shape;
                shape.addRoundedRect(r, 10, 10);
                p.fillPath(shape, ClayPalette::accentFill());
                p.fillPath(shape.subtracted(shape.translated(0, 2.5)), QColor(255, 255, 255, 120));
            });
            return image;
        };
        const QImage kept = paint(0), inPlace = paint(1e-4);
        int most = 0;
        for (int y = 0; y < kept.height(); ++y) {
            for (int x = 0; x < kept.width(); ++x) {
                const QColor a = kept.pixel(x, y), b = inPlace.pixel(x, y);
                most = std::max({most, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())});
            }
        }
        EXPECT_LE(most, 2);
    }
}

namespace {

// A ground that paints its faces' shadows and remembers where it painted.
class Ground : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        QPainter painter(this);
        painter.fillRect(rect(), ClayPalette::base(false));
        paintChildShadows(painter, this);
    }
};

class FaceWidget : public QWidget, public ClayShadowSource {
public:
    using QWidget::QWidget;
    void paintDropShadow(QPainter& painter, const QRectF& face) const override
    {
        paintClayDrop(painter, face, 12, false, false);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ClayPalette::surface(false)); }
};

} // namespace

// A face that hides, moves or shrinks takes its shadow along: its parent
// repaints the strip below where the face was, which Qt's own repaint of the
// face's rectangle leaves with the old shadow (two empty outlines under the
// info panel's path card once a video hides the location card).
TEST(ClaySurface, AFaceThatHidesOrMovesTakesItsShadowWithIt)
{
    const QRect at(50, 50, 100, 60);
    // Under the face's bottom edge, where its drop shadow lies.
    const QRect below(at.left(), at.bottom() + 1, at.width(), 6);
    const struct {
        const char* name;
        std::function<void(FaceWidget*)> change;
    } cases[] = {
        {"hides", [](FaceWidget* face) { face->hide(); }},
        {"moves up", [](FaceWidget* face) { face->move(50, 20); }},
        {"moves down", [](FaceWidget* face) { face->move(50, 150); }},
        {"shrinks", [](FaceWidget* face) { face->resize(100, 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ground ground;
        ground.resize(300, 300);
        auto* face = new FaceWidget(&ground);
        face->setGeometry(at);
        followShadowOf(face);
        ground.show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !ground.painted.isEmpty(); }));
        ground.painted = QRegion();
        c.change(face);
        // The face's old rectangle is repainted in any case; the strip with it.
        const QRegion own(QRect(at.topLeft(), QSize(at.width(), 30)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return (own - ground.painted).isEmpty(); }));
        EXPECT_TRUE((QRegion(below) - ground.painted).isEmpty()) << "left unpainted below the old face";
    }
}
