#include "App/Theme/FolderCellLook.h"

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

} // namespace FolderCellLook
