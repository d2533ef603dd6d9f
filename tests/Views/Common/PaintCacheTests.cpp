#include "Views/Common/PaintCache.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

QImage paintedImage(QSize size, qreal dpr, const std::function<void(QPainter&)>& paint)
{
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0xEE, 0xE8, 0xDD));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// The largest difference of any channel of any pixel.
int largestPixelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

void turnedSquare(QPainter& p)
{
    p.translate(8, 8);
    p.rotate(45);
    p.fillRect(QRectF(-5, -5, 10, 10), QColor(40, 90, 200, 220));
}

void outlinedBox(QPainter& p)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 119, 27), 5, 5);
    p.fillPath(path, QColor(255, 255, 255, 200));
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawPath(path);
}

} // namespace

// A kept picture lands where painting directly would put the shape, whatever
// fraction of a device pixel the spot falls on and at every ratio: only the
// rounding of blending twice may differ.
TEST(PaintCache, BlitMatchesPaintingDirectly)
{
    struct Case {
        const char* name;
        QPointF at;
        QSizeF size;
        void (*paint)(QPainter&);
    };
    const Case cases[] = {
        {"turned square on whole pixels", QPointF(20, 30), QSizeF(16, 16), turnedSquare},
        {"turned square between pixels", QPointF(20.25, 30.5), QSizeF(16, 16), turnedSquare},
        {"outlined box", QPointF(3, 4), QSizeF(120, 28), outlinedBox},
        {"outlined box between pixels", QPointF(3.5, 4.75), QSizeF(120, 28), outlinedBox},
    };
    for (const Case& c : cases) {
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpr);
            PaintCache cache;
            const QSize size(160, 60);
            const QImage direct = paintedImage(size, dpr, [&](QPainter& p) {
                p.translate(c.at);
                c.paint(p);
            });
            const QImage kept = paintedImage(size, dpr, [&](QPainter& p) { cache.draw(p, c.at, c.size, "shape", c.paint); });
            EXPECT_LE(largestPixelDifference(direct, kept), 2);
            EXPECT_NE(direct, paintedImage(size, dpr, [](QPainter&) {})); // the shape shows
        }
    }
}

// Painted once per key, size, ratio and spot within a device pixel; a new
// key (a new colour) paints anew, and a full cache starts over.
TEST(PaintCache, PaintsOncePerLookAndRatio)
{
    PaintCache cache(3);
    int paints = 0;
    QColor colour = Qt::red;
    auto disc = [&](QPainter& p) {
        ++paints;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    };
    auto centre = [](const QImage& image) { return image.pixelColor(QPoint(6, 6) * image.devicePixelRatio()); };
    auto draw = [&](qreal dpr, const QPointF& at, const QByteArray& key) {
        return paintedImage(QSize(24, 24), dpr, [&](QPainter& p) { cache.draw(p, at, QSizeF(12, 12), key, disc); });
    };

    EXPECT_EQ(centre(draw(1, {}, "red")), QColor(Qt::red));
    draw(1, {}, "red");
    EXPECT_EQ(paints, 1);

    colour = Qt::blue;
    EXPECT_EQ(centre(draw(1, {}, "blue")), QColor(Qt::blue));
    EXPECT_EQ(paints, 2);

    // Another ratio or another fraction of a pixel is another picture.
    EXPECT_EQ(centre(draw(2, {}, "blue")), QColor(Qt::blue));
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(cache.count(), 3);
    draw(2, QPointF(0.25, 0), "blue");
    EXPECT_EQ(paints, 4);
    EXPECT_EQ(cache.count(), 1); // full: started over
    draw(2, QPointF(10.25, 3), "blue"); // the same fraction elsewhere
    EXPECT_EQ(paints, 4);
}

// A turned painter paints the shape itself: a kept picture could only be
// blitted upright.
TEST(PaintCache, TurnedPainterPaintsDirectly)
{
    PaintCache cache;
    int paints = 0;
    auto paint = [&](QPainter& p) {
        ++paints;
        outlinedBox(p);
    };
    const QImage direct = paintedImage(QSize(160, 160), 1, [&](QPainter& p) {
        p.rotate(30);
        p.translate(20, 10);
        outlinedBox(p);
    });
    for (int i = 0; i < 2; ++i) {
        const QImage drawn = paintedImage(QSize(160, 160), 1, [&](QPainter& p) {
            p.rotate(30);
            cache.draw(p, QPointF(20, 10), QSizeF(120, 28), "box", paint);
        });
        EXPECT_TRUE(drawn == direct);
    }
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(cache.count(), 0);
}
