/*
 * Resolves colour tokens against a widget's palette, or the application's when the widget is null,
 * and writes a text colour into a widget's palette only when it differs.
 */
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QWidget>

namespace ThemeColor {

QColor color(LumvexTheme::Token token, const QWidget* widget)
{
    return LumvexTheme::color(token, widget ? widget->palette() : QApplication::palette());
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace ThemeColor
