#include "Views/Common/Symbols.h"

#include <gtest/gtest.h>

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
