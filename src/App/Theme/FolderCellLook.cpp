/*
 * Picks the fills, strokes and label colours of a folder tile from its theme and its selected,
 * drop-target and hovered flags. look() answers with paints that only name their colour, and
 * resolve() turns one paint into a QColor once the theme, the light or dark look and the palette
 * are known. popLook() takes the palette itself and returns finished colours in one step. Nothing
 * is remembered between calls.
 */
#include "App/Theme/FolderCellLook.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/PopPalette.h"

namespace FolderCellLook {

using LumvexTheme::Token;

namespace {

// Drop target and selection share one branch and differ only in the strength of the background,
// 0.18 against 0.10. At rest both background and border stay absent.
Look clayLook(bool selected, bool dropTarget, bool hovered)
{
    Look out;
    out.cornerRadius = 14;
    out.labelWeight = QFont::DemiBold;
    out.replacesIcon = true;
    out.label = Paint{Token::textPrimary};
    if (dropTarget || selected) {
        // With an own colour set, the accent token merely fills the field; resolve() takes the
        // colour from ClayPalette and applies the alpha to it.
        out.background = Paint{Token::accent, false, dropTarget ? 0.18 : 0.10, Paint::Own::clayAccentFill};
        out.border = Paint{Token::accent, false, 1.0, Paint::Own::clayAccentFill};
        out.borderWidth = 2.5;
        // The label goes through the theme's token instead, so in the light look it is 0x5B3FD9
        // while fill and border use 0x6A4EE8.
        out.label = Paint{Token::accent};
    } else if (hovered) {
        out.background = Paint{Token::accent, false, 1.0, Paint::Own::clayWell};
    }
    return out;
}

} // namespace

Look look(ThemeKind kind, bool selected, bool dropTarget, bool hovered)
{
    if (kind == ThemeKind::clay)
        return clayLook(selected, dropTarget, hovered);
    // The desktop flag makes resolve() use the Classic value, so this label follows the palette's
    // WindowText under Aurora as well.
    const Paint label{Token::textPrimary, true};
    Look out;
    out.cornerRadius = kind == ThemeKind::aurora ? 12 : 8;
    if (dropTarget) {
        out.background = Paint{Token::accent, false, 0.28};
        out.border = Paint{Token::accent};
        out.borderWidth = 2;
        out.label = label;
    } else if (selected) {
        out.background = Paint{Token::accent, false, 0.15};
        out.border = Paint{Token::accent};
        out.borderWidth = 2;
        out.label = label;
    } else if (hovered) {
        // Hovering fills as strongly as selection; only the fainter, thinner border tells the two
        // apart.
        out.background = Paint{Token::accent, false, 0.15};
        out.border = Paint{Token::accent, false, 0.4};
        out.borderWidth = 1.5;
        out.label = label;
    } else {
        out.background = Paint{Token::folderCellFill};
        out.label = Paint{Token::textSecondary, true};
    }
    return out;
}

QColor resolve(const Paint& paint, ThemeKind kind, bool isDark, const QPalette& palette)
{
    QColor c;
    switch (paint.own) {
    case Paint::Own::clayAccentFill: c = ClayPalette::accentFill(); break;
    case Paint::Own::clayWell: c = ClayPalette::well(isDark); break;
    case Paint::Own::none:
        c = LumvexTheme::color(paint.token, paint.desktop ? ThemeKind::classic : kind, isDark, palette);
        break;
    }
    // Multiplied, not set, because a token can be translucent already: Aurora's light folder fill
    // of 0.05 stays 0.05 under a paint alpha of 1.0, where setting it would turn the cell solid.
    c.setAlphaF(float(c.alphaF() * paint.alpha));
    return c;
}

PopLook popLook(const QString& name, bool selected, bool dropTarget, bool hovered, bool isDark,
                const QPalette& palette)
{
    const QColor accent = LumvexTheme::color(Token::accent, ThemeKind::pop, isDark, palette);
    const bool marked = selected || dropTarget;
    PopLook out;
    out.plate = marked ? ThumbnailCellLook::Plate{accent, 3} : ThumbnailCellLook::Plate{PopPalette::inkShadow(isDark), 2};
    out.card.fill = PopPalette::tile(name, isDark);
    out.card.border = marked || hovered ? accent : PopPalette::ink(isDark);
    // A tile that is both selected and a drop target gets the width of 3, yet keeps its selection
    // tag, which depends on selection alone.
    out.card.borderWidth = dropTarget ? 3 : selected ? 2.5 : 1.5;
    // The file tiles' tag, so both share one drawn image.
    if (selected)
        out.tag = ThumbnailCellLook::make(ThemeKind::pop, true, isDark, palette).tag;
    out.label = PopPalette::tileText(isDark);
    return out;
}

} // namespace FolderCellLook
