#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>

class QWidget;

// A colour token resolved for a widget: its palette decides light or dark,
// LumvexTheme::activeKind() the theme. Call it at paint time and restyle on
// QEvent::PaletteChange and AppNotifications::themeDidChange.
namespace ThemeColor {

QColor color(LumvexTheme::Token token, const QWidget* widget);

// Gives `widget` the text colour `color` through its palette; a colour it
// already has changes nothing (no palette event, no restyle).
void setTextColor(QWidget* widget, const QColor& color);

} // namespace ThemeColor
