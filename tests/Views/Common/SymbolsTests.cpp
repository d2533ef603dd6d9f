#include "Views/Common/Symbols.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// How many pixels of the icon painted at `side` are not transparent.
int inkedPixels(const QIcon& icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        icon.paint(&p, image.rect());
    }
    int n = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return n;
}

// The colour of the most opaque pixel of the icon painted at `side`.
QColor inkOf(const QIcon& icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        icon.paint(&p, image.rect());
    }
    QRgb best = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
        }
    }
    return QColor::fromRgba(best);
}

} // namespace

// The symbols of the themed headers, docks and window buttons are drawn, and
// a name without a drawing gives nothing rather than an empty square.
TEST(Symbols, ThemedChromeSymbolsDraw)
{
    for (const char* name : {"ellipsis", "arrow.down", "arrow.up", "window.close", "window.minimize",
                             "window.maximize", "window.restore", "sidebar.trailing", "gearshape"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(Symbols::exists(symbol)) << name;
        EXPECT_GT(inkedPixels(Symbols::icon(symbol), 16), 6) << name;
    }
    EXPECT_FALSE(Symbols::exists(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

// The application's own icon fills its square at the brand row's size.
TEST(Symbols, AppIconDraws)
{
    const QIcon icon = Symbols::appIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(inkedPixels(icon, 22), 22 * 22 * 3 / 4);
}

// One icon painted again and again (a list's rows) follows the palette's
// colour and the size asked for, whatever it painted last.
TEST(Symbols, RepaintsFollowTintAndSize)
{
    const QPalette saved = QApplication::palette();
    const QIcon icon = Symbols::icon(QStringLiteral("gearshape"));
    const struct {
        QColor ink;
        int side;
    } cases[] = {{Qt::red, 16}, {Qt::red, 16}, {Qt::blue, 16}, {Qt::blue, 32}, {Qt::red, 32}};
    for (const auto& c : cases) {
        QPalette palette = saved;
        palette.setColor(QPalette::ButtonText, c.ink);
        QApplication::setPalette(palette);
        EXPECT_EQ(inkOf(icon, c.side).rgb(), c.ink.rgb()) << c.side;
        EXPECT_EQ(icon.pixmap(QSize(c.side, c.side), 1.0).size(), QSize(c.side, c.side));
    }
    QApplication::setPalette(saved);
}
