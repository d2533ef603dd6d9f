#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>
#include <QString>

#include <array>

// Colours of the Pop look that are not shared tokens.
namespace PopPalette {

// The sidebar band; also accents of the information panel.
inline QColor band(bool isDark)
{
    return LumvexTheme::dynamic(0x3B47E0, 0x2E37B8, isDark);
}

// The browsing ground, the information panel and the selected sidebar row's bite pill.
inline QColor cream(bool isDark)
{
    return LumvexTheme::dynamic(0xFFF8EC, 0x151729, isDark);
}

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

// Primary pills and the sidebar's drop target.
inline QColor yellow()
{
    return QColor(0xFF, 0xC9, 0x3C);
}

// Titles and symbols on yellow.
inline QColor onYellow()
{
    return QColor(0x1A, 0x1A, 0x2E);
}

// Star stickers and the information panel's first tag.
inline QColor sticker()
{
    return QColor(0xFF, 0x6A, 0x3D);
}

// The ground under the viewer and the comparison.
inline QColor stage(bool isDark)
{
    return LumvexTheme::dynamic(0x12131F, 0x0C0D17, isDark);
}

inline QColor selectedTag()
{
    return QColor(0x3B, 0x47, 0xE0);
}

// Folder names on their tiles.
inline QColor tileText(bool isDark)
{
    return LumvexTheme::dynamic(0x1A1A2E, 0x14152A, isDark);
}

inline constexpr int tileCount = 4;

inline QColor tile(int index, bool isDark)
{
    static constexpr std::array<std::array<quint32, 2>, tileCount> tiles {{
        {0xB98BFF, 0x9B6CF0},
        {0xFFC93C, 0xE8B22C},
        {0xFF8A65, 0xF07650},
        {0x7DD87F, 0x5FBF63},
    }};
    const auto& pair = tiles[size_t(index) % tileCount];
    return LumvexTheme::dynamic(pair[0], pair[1], isDark);
}

// A folder's tile by its name, the same in every run: h = h × 31 + scalar
// over the name's Unicode scalars in 16 bits (only the low 16 bits of a
// scalar above U+FFFF count), then h mod 4. The name is taken as it is: no
// case folding or normalisation.
inline int tileIndex(const QString& name)
{
    quint16 h = 0;
    for (char32_t scalar : name.toUcs4())
        h = quint16(h * 31u + (scalar & 0xFFFFu));
    return h % tileCount;
}

inline QColor tile(const QString& name, bool isDark)
{
    return tile(tileIndex(name), isDark);
}

} // namespace PopPalette
