#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>

// Colours of the Clay look that are not shared tokens.
namespace ClayPalette {

// 0xRRGGBB with its alpha, of the light or the dark look.
inline QColor dynamic(quint32 light, double lightAlpha, quint32 dark, double darkAlpha, bool isDark)
{
    QColor c = LumvexTheme::dynamic(light, dark, isDark);
    c.setAlphaF(float(isDark ? darkAlpha : lightAlpha));
    return c;
}

// Ground of the content column under the header and the browser.
inline QColor base(bool isDark)
{
    return dynamic(0xFBFAFE, 1.0, 0x1C1A24, 1.0, isDark);
}

// Ground of the top bar, the sidebar and the information panel.
inline QColor side(bool isDark)
{
    return dynamic(0xF2F0FA, 1.0, 0x23202E, 1.0, isDark);
}

// Face of raised keys, cards and pills.
inline QColor surface(bool isDark)
{
    return dynamic(0xFFFFFF, 1.0, 0x2C2938, 1.0, isDark);
}

// Floor of sunken keys and wells; the folder cell's ground.
inline QColor well(bool isDark)
{
    return dynamic(0xECEAF4, 1.0, 0x16141D, 1.0, isDark);
}

// Light rim along the top inside edge of raised surfaces.
inline QColor highlight(bool isDark)
{
    return dynamic(0xFFFFFF, 0.95, 0xFFFFFF, 0.10, isDark);
}

// Dark rim along the bottom inside edge, inner shadow of wells, hairlines.
inline QColor lowEdge(bool isDark)
{
    return dynamic(0x28196E, 0.10, 0x000000, 0.35, isDark);
}

// The card a cell is printed on.
inline QColor print(bool isDark)
{
    return dynamic(0xFFFFFF, 1.0, 0x2E2B3A, 1.0, isDark);
}

// The soft shadow under raised surfaces and unselected cards.
inline QColor drop(bool isDark)
{
    return dynamic(0x3C288C, 0.14, 0x000000, 0.50, isDark);
}

// Bottom of the primary key's gradient; selection colour of grid cells.
inline QColor accentFill()
{
    return QColor(0x6A, 0x4E, 0xE8);
}

// Top of the primary key's gradient.
inline QColor accentFillTop()
{
    return QColor(0x8B, 0x74, 0xFF);
}

} // namespace ClayPalette
