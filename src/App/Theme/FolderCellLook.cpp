#include "App/Theme/FolderCellLook.h"

#include "App/Theme/PopPalette.h"

namespace FolderCellLook {

using LumvexTheme::Token;

Look look(ThemeKind kind, bool selected, bool dropTarget, bool hovered)
{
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
    QColor c = LumvexTheme::color(paint.token, paint.desktop ? ThemeKind::classic : kind, isDark, palette);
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
    out.card.borderWidth = dropTarget ? 3 : selected ? 2.5 : 1.5;
    // The file tiles' tag, so both share one drawn image.
    if (selected)
        out.tag = ThumbnailCellLook::make(ThemeKind::pop, true, isDark, palette).tag;
    out.label = PopPalette::tileText(isDark);
    return out;
}

} // namespace FolderCellLook
