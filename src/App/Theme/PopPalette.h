#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>

// Colours of the Pop look that are not shared tokens.
namespace PopPalette {

inline QColor card(bool isDark)
{
    return LumvexTheme::dynamic(0xFFFFFF, 0x1F2238, isDark);
}

inline QColor ink(bool isDark)
{
    return LumvexTheme::dynamic(0x1A1A2E, 0x3A3F66, isDark);
}

inline QColor inkShadow(bool isDark)
{
    return LumvexTheme::dynamic(0x1A1A2E, 0x05060D, isDark);
}

inline QColor selectedTag()
{
    return QColor(0x3B, 0x47, 0xE0);
}

// The selected sidebar row's bite pill.
inline QColor cream(bool isDark)
{
    return LumvexTheme::dynamic(0xFFF8EC, 0x151729, isDark);
}

// The sidebar's drop target.
inline QColor yellow()
{
    return QColor(0xFF, 0xC9, 0x3C);
}

} // namespace PopPalette
