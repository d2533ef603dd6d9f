/*
 * Compares pictures pixel by pixel to show that painting in bands, and keeping the picture of a
 * scroll bar, change nothing that can be seen. Each test draws the same thing twice, once plainly
 * and once through the banded code, and asks for equal images. The first test works on bare images
 * with simple shapes; the other two grab real widgets, a QScrollBar and a BandedScrollBar put
 * through the same settings. The active theme kind is shared by the whole process, so the test
 * that changes it sets it back at its end.
 */
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/BandedScrollBar.h"
#include "Views/MainWindow/Aurora/AuroraScrollBars.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <functional>

namespace {

QImage painted(QSize size, qreal dpr, const std::function<void(QPainter&)>& paint)
{
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units: 640 by 720 at ratio 2 has 1280 by
    // 1440 pixels, yet the shapes keep their coordinates.
    image.setDevicePixelRatio(dpr);
    // The ground is opaque and even, so a translucent row painted twice at a seam comes out
    // stronger than its neighbours and fails the comparison.
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&image);
    paint(p);
    return image;
}

} // namespace

// Bands only split the work: every pixel comes out as one piece would paint
// it, at the bands' seams too, at both ratios and away from the origin.
TEST(BandedPainting, PaintInBandsMatchesOnePiece)
{
    struct Case {
        const char* name;
        QRect area;
        int deviceRows;
        std::function<void(QPainter&)> shape;
    };
    // The boxes start on half units because a pen 1 wide covers half a unit to each side of its
    // line. A box of 599 by 27 at 0.5 therefore inks exactly the area of 600 by 28 given with it.
    auto outline = [](QRectF box, qreal radius) {
        return [box, radius](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(box, radius, radius);
            p.fillPath(path, QColor(0, 0, 0, 20));
            p.setPen(QPen(QColor(20, 40, 200, 90), 1));
            p.drawPath(path);
        };
    };
    const Case cases[] = {
        {"field outline", QRect(0, 0, 600, 28), 16, outline(QRectF(0.5, 0.5, 599, 27), 5)},
        {"offset outline", QRect(30, 17, 300, 45), 16, outline(QRectF(30.5, 17.5, 299, 44), 5)},
        {"capsule", QRect(10, 3, 200, 30), 16,
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             QPainterPath path;
             path.addRoundedRect(QRectF(10, 3, 200, 30), 15, 15);
             p.fillPath(path, QColor(120, 120, 128, 30));
         }},
        {"thin translucent line", QRect(4, 0, 1, 700), BandedPainting::bandRows,
         [](QPainter& p) { p.fillRect(QRect(4, 0, 1, 700), QColor(0x1B, 0x1B, 0x22, 20)); }},
        {"gradient", QRect(0, 5, 60, 500), BandedPainting::bandRows,
         [](QPainter& p) {
             QLinearGradient g(0, 0, 60, 0);
             g.setColorAt(0, QColor(255, 0, 0, 120));
             g.setColorAt(1, QColor(0, 0, 255, 200));
             p.fillRect(QRect(0, 5, 60, 500), g);
         }},
    };
    for (const Case& c : cases) {
        for (qreal dpr : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpr);
            const QSize size(640, 720);
            const QImage whole = painted(size, dpr, c.shape);
            const QImage banded = painted(size, dpr, [&](QPainter& p) {
                // The callback draws the whole shape whenever it is called and knows nothing of
                // bands, so only what paintInBands does to the painter can hold it to one band.
                BandedPainting::paintInBands(p, c.area, dpr, [&] { c.shape(p); }, c.deviceRows);
            });
            EXPECT_TRUE(whole == banded);
            EXPECT_NE(whole, painted(size, dpr, [](QPainter&) {})); // the shape shows
        }
    }
}

// The bar paints, at rest, exactly what Qt's own scroll bar paints over
// what lies under it, light and dark, in the app's style and in a
// see-through one.
TEST(BandedScrollBar, RestingLookMatchesQtScrollBar)
{
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSize size;
        int maximum, value;
        bool enabled;
    };
    const Case cases[] = {
        {"top", Qt::Vertical, QSize(14, 843), 500000, 0, true},
        {"middle", Qt::Vertical, QSize(14, 843), 500000, 250000, true},
        {"end", Qt::Vertical, QSize(14, 600), 3000, 3000, true},
        {"nothing to scroll", Qt::Vertical, QSize(14, 600), 0, 0, true},
        {"disabled", Qt::Vertical, QSize(14, 300), 1000, 400, false},
        {"horizontal", Qt::Horizontal, QSize(500, 14), 1000, 700, true},
    };
    AuroraScrollBarStyle seeThrough;
    for (const Case& c : cases) {
        for (bool dark : {false, true}) {
            // A null style leaves the bar with the application's style.
            for (QStyle* style : {static_cast<QStyle*>(nullptr), static_cast<QStyle*>(&seeThrough)}) {
                SCOPED_TRACE(testing::Message() << c.name << (dark ? " dark" : " light")
                                                << (style ? " see-through" : ""));
                // Both bars pass through this one function, so their class is all that can make
                // the images differ.
                auto grabbed = [&](QScrollBar* bar) {
                    QWidget under;
                    QPalette palette = under.palette();
                    palette.setColor(QPalette::Window, dark ? QColor(0x2B, 0x2B, 0x2B) : QColor(0xF2, 0xE6, 0xD0));
                    palette.setColor(QPalette::Button, dark ? QColor(0x35, 0x35, 0x35) : QColor(0xEF, 0xEF, 0xEF));
                    under.setPalette(palette);
                    // The parent fills itself with the Window colour and is grabbed together with
                    // the bar, so what shows through a see-through bar is compared too.
                    under.setAutoFillBackground(true);
                    under.resize(c.size);
                    bar->setParent(&under);
                    if (style)
                        bar->setStyle(style);
                    bar->setRange(0, c.maximum);
                    bar->setPageStep(c.size.height());
                    bar->setValue(c.value);
                    bar->setEnabled(c.enabled);
                    bar->setGeometry(QRect(QPoint(), c.size));
                    const QImage image = under.grab().toImage();
                    // The bar must leave its parent before the function ends: a QWidget deletes
                    // its children, and this bar lives on the caller's stack.
                    bar->setParent(nullptr);
                    return image;
                };
                QScrollBar plain(c.orientation);
                BandedScrollBar banded(c.orientation);
                EXPECT_TRUE(grabbed(&plain) == grabbed(&banded));
            }
        }
    }
}

// The kept picture follows every change of the bar, of its style and of the
// theme: a stale one would show the handle where it was.
TEST(BandedScrollBar, PictureFollowsChanges)
{
    QWidget under;
    under.resize(14, 843);
    QScrollBar plain(Qt::Vertical, &under);
    BandedScrollBar banded(Qt::Vertical, &under);
    AuroraScrollBarStyle seeThrough;
    // The steps pile up: each starts from what the ones before it left, so at every step the
    // picture painted last is the stale one that could wrongly be shown. "Scrolled", for example,
    // moves the handle while range, page and size stay as "first" set them.
    const std::pair<const char*, std::function<void(QScrollBar*)>> steps[] = {
        {"first", [](QScrollBar* bar) { bar->setRange(0, 500000); bar->setPageStep(843); bar->setGeometry(0, 0, 14, 843); }},
        {"scrolled", [](QScrollBar* bar) { bar->setValue(120000); }},
        {"longer list", [](QScrollBar* bar) { bar->setMaximum(900000); }},
        {"shorter page", [](QScrollBar* bar) { bar->setPageStep(300); }},
        {"taller", [](QScrollBar* bar) { bar->setGeometry(0, 0, 14, 900); }},
        {"dark", [](QScrollBar* bar) {
             // Starting from the bar's own palette keeps the colours of the roles not set here.
             QPalette p = bar->palette();
             p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
             p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
             bar->setPalette(p);
         }},
        {"disabled", [](QScrollBar* bar) { bar->setEnabled(false); }},
        {"see-through", [&](QScrollBar* bar) { bar->setEnabled(true); bar->setStyle(&seeThrough); }},
        {"scrolled again", [](QScrollBar* bar) { bar->setValue(0); }},
        {"theme", [](QScrollBar*) { LumvexTheme::setActiveKind(ThemeKind::aurora); }},
        {"other theme", [](QScrollBar*) { LumvexTheme::setActiveKind(ThemeKind::clay); }},
        {"thumb at the end", [](QScrollBar* bar) { bar->setValue(bar->maximum()); }},
        {"nothing to scroll", [](QScrollBar* bar) { bar->setMaximum(0); }},
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        // The theme steps ignore the bar and set the shared kind, so calling them for both bars
        // just sets the same kind twice.
        change(&plain);
        change(&banded);
        EXPECT_TRUE(plain.grab().toImage() == banded.grab().toImage());
    }
    // Later tests in the process would otherwise run with the clay kind. The checks above are
    // EXPECTs, which don't leave the test, so this line is reached after a mismatch too.
    LumvexTheme::setActiveKind(ThemeKind::classic);
}
