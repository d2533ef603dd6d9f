/*
 * Makes fonts at the design's fixed pixel sizes from a base font. font() holds the table of sizes,
 * monospaced() borrows size and weight from it, and sized() takes a size from its caller.
 */
#include "Views/Common/TextStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace TextStyle {

QFont font(Style style, const QFont& base)
{
    QFont f = base;
    switch (style) {
    case Style::body: f.setPixelSize(13); break;
    case Style::callout: f.setPixelSize(12); break;
    case Style::caption: f.setPixelSize(10); break;
    case Style::headline:
        f.setPixelSize(13);
        f.setWeight(QFont::Bold);
        break;
    case Style::title: f.setPixelSize(22); break;
    }
    return f;
}

QFont monospaced(Style style, const QFont& base)
{
    // The family is the system's fixed font; `base` lends only its weight, which headline replaces
    // with bold.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont sized = font(style, base);
    f.setPixelSize(sized.pixelSize());
    f.setWeight(sized.weight());
    return f;
}

QFont sized(const QFont& base, qreal pixels, QFont::Weight weight)
{
    QFont f = base;
    if (std::abs(pixels - std::round(pixels)) < 0.01) {
        f.setPixelSize(int(std::round(pixels)));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
        // setPixelSize() takes whole pixels only, so 12.5 pixels at 96 dpi become 12.5 * 72 / 96 =
        // 9.375 points.
        f.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    }
    f.setWeight(weight);
    return f;
}

} // namespace TextStyle
