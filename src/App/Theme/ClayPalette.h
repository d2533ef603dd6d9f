#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>

// Colours of the Clay look that are not shared tokens.
namespace ClayPalette {

// The card a cell is printed on.
inline QColor print(bool isDark)
{
    return LumvexTheme::dynamic(0xFFFFFF, 0x2E2B3A, isDark);
}

inline QColor accentFill()
{
    return QColor(0x6A, 0x4E, 0xE8);
}

// The soft shadow under an unselected card.
inline QColor drop(bool isDark)
{
    QColor c = isDark ? QColor(0, 0, 0) : QColor(0x3C, 0x28, 0x8C);
    c.setAlphaF(isDark ? 0.5f : 0.14f);
    return c;
}

} // namespace ClayPalette
