#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QWidget>

namespace ThemeColor {

QColor color(LumvexTheme::Token token, const QWidget* widget)
{
    return LumvexTheme::color(token, widget ? widget->palette() : QApplication::palette());
}

} // namespace ThemeColor
