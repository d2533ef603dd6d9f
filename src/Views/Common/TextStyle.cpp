#include "Views/Common/TextStyle.h"

#include <QFontDatabase>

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
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont sized = font(style, base);
    f.setPixelSize(sized.pixelSize());
    f.setWeight(sized.weight());
    return f;
}

} // namespace TextStyle
