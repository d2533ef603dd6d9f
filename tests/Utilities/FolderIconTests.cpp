#include "Utilities/FolderIcon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>

namespace {

using Style = FolderIcon::Style;

// Colour at a point given in icon points.
QColor at(const QImage& image, qreal x, qreal y)
{
    const qreal s = image.devicePixelRatio();
    return image.pixelColor(int(x * s), int(y * s));
}

::testing::AssertionResult near(const QColor& actual, QRgb expected, int tolerance = 10)
{
    const QColor e = QColor::fromRgb(expected);
    if (std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance
        && std::abs(actual.blue() - e.blue()) <= tolerance && actual.alpha() == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not near "
                                         << e.name().toStdString();
}

QPalette paletteWithWindow(QRgb window)
{
    QPalette p;
    p.setColor(QPalette::Window, QColor::fromRgb(window));
    return p;
}

} // namespace

TEST(FolderIcon, DrawsThePaletteOfItsStyleAndAppearance)
{
    struct Row {
        Style style;
        bool dark;
        QRgb back, frontBottom, highlight, paper;
    };
    const Row rows[] = {
        { Style::windowsYellow, false, 0xE0A126, 0xF7B935, 0xFFEBA8, 0xFFFFFF },
        { Style::windowsYellow, true, 0xC98F22, 0xE2A82F, 0xF8DB8C, 0xECECEC },
        { Style::systemBlue, false, 0x3A86D0, 0x4D9EE8, 0xB8DDFB, 0xFFFFFF },
        { Style::systemBlue, true, 0x3577BA, 0x438DD4, 0x9CCBF2, 0xECECEC },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.style).toStdString() + (row.dark ? " dark" : " light"));
        // 64 points at 4 pixels per point.
        const QImage image = FolderIcon::render(64, row.style, row.dark, 4);
        ASSERT_EQ(image.width(), 256);
        EXPECT_TRUE(near(at(image, 16, 10), row.back)); // the tab
        EXPECT_TRUE(near(at(image, 52, 14), row.back)); // the back beside the paper
        EXPECT_TRUE(near(at(image, 32, 17.5), row.paper));
        EXPECT_TRUE(near(at(image, 32, 22.5), row.highlight, 16));
        EXPECT_TRUE(near(at(image, 32, 54.5), row.frontBottom, 12)); // bottom of the gradient
        EXPECT_EQ(at(image, 1, 1).alpha(), 0); // outside the folder
        // The shadow darkens only the space below the flap.
        EXPECT_GT(at(image, 32, 55.6).alpha(), 0);
        EXPECT_LT(at(image, 32, 55.6).alpha(), 80);
    }
}

TEST(FolderIcon, PaperAndHighlightAppearOnlyFromTheirSizes)
{
    const QRgb paper = 0xFFFFFF, back = 0xE0A126, highlight = 0xFFEBA8, frontTop = 0xFFD970;
    struct Row {
        qreal size;
        bool paper, highlight;
    };
    for (const Row row : { Row { 12, false, false }, Row { 16, false, true }, Row { 20, false, true }, Row { 24, true, true } }) {
        SCOPED_TRACE(row.size);
        const qreal w = row.size;
        const QImage image = FolderIcon::render(w, Style::windowsYellow, false, 8);
        // Between the paper's top and the flap's top, beside the tab.
        EXPECT_TRUE(near(at(image, 0.6 * w, 0.28 * w), row.paper ? paper : back, 12));
        // Where the highlight runs: its distance from the flap's top is at least half a point.
        const qreal lineY = 0.34 * w + std::max(0.012 * w, 0.5);
        EXPECT_TRUE(near(at(image, 0.5 * w, lineY), row.highlight ? highlight : frontTop, 14));
    }
}

TEST(FolderIcon, OneCachedIconPerStyleAndSize)
{
    const QIcon a = FolderIcon::image(16, Style::windowsYellow);
    EXPECT_EQ(a.cacheKey(), FolderIcon::image(16.0, Style::windowsYellow).cacheKey());
    EXPECT_NE(a.cacheKey(), FolderIcon::image(24, Style::windowsYellow).cacheKey());
    EXPECT_NE(a.cacheKey(), FolderIcon::image(16, Style::systemBlue).cacheKey());
    EXPECT_NE(a.cacheKey(), FolderIcon::image(16.5, Style::windowsYellow).cacheKey());
}

TEST(FolderIcon, TheSameIconFollowsTheApplicationPaletteAndScale)
{
    const QPalette original = QGuiApplication::palette();
    const QIcon icon = FolderIcon::image(64, Style::systemBlue);
    const qint64 key = icon.cacheKey();

    QGuiApplication::setPalette(paletteWithWindow(0xF0F0F0));
    QImage light = icon.pixmap(QSize(64, 64), 2.0).toImage();
    EXPECT_EQ(light.width(), 128); // drawn at the destination's resolution
    light.setDevicePixelRatio(2.0);
    EXPECT_TRUE(near(at(light, 16, 10), 0x3A86D0));

    QGuiApplication::setPalette(paletteWithWindow(0x2B2B2B));
    const QIcon again = FolderIcon::image(64, Style::systemBlue);
    EXPECT_EQ(again.cacheKey(), key);
    QImage dark = again.pixmap(QSize(64, 64)).toImage();
    EXPECT_TRUE(near(dark.pixelColor(16, 10), 0x3577BA));

    QGuiApplication::setPalette(original);
}

// The kept bitmap is the drawn one for every key it is asked with, and a key
// asked again, after others pushed past the limit, is drawn afresh, not mixed up.
TEST(FolderIcon, KeptBitmapsMatchTheirKey)
{
    struct Key {
        qreal size;
        Style style;
        bool dark;
        qreal scale;
    };
    const Key keys[] = {{64, Style::windowsYellow, false, 1}, {64, Style::windowsYellow, true, 1},
                        {64, Style::systemBlue, false, 1},    {64, Style::windowsYellow, false, 2},
                        {64.5, Style::windowsYellow, false, 1}, {30, Style::systemBlue, true, 1.5}};
    for (int round = 0; round < 3; ++round) {
        for (const Key& k : keys) {
            const QImage kept = FolderIcon::rendered(k.size, k.style, k.dark, k.scale);
            EXPECT_EQ(kept, FolderIcon::render(k.size, k.style, k.dark, k.scale)) << k.size << " " << k.scale;
            EXPECT_EQ(kept.cacheKey(), FolderIcon::rendered(k.size, k.style, k.dark, k.scale).cacheKey());
        }
        // More sizes than are kept.
        for (int size = 10; size < 30; ++size)
            FolderIcon::rendered(size, Style::systemBlue, false, 1);
    }
}
