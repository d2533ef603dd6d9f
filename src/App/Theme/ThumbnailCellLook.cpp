/*
 * Resolves a theme, the selection and the appearance into the finished colours and sizes of one
 * grid tile. Neutral values are set first, then the theme's branch overrides them, so whatever a
 * branch leaves alone keeps the struct's default or the neutral value. Colours come from the
 * theme's tokens or from the Clay and Pop palettes, and nothing is kept between calls.
 */
#include "App/Theme/ThumbnailCellLook.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/PopPalette.h"
#include "Utilities/Localization.h"

namespace {

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

ThumbnailCellLook ThumbnailCellLook::make(ThemeKind kind, bool selected, bool isDark, const QPalette& palette)
{
    using LumvexTheme::Token;
    // Bound to the theme being made; secondaryLabel below passes classic instead, to stay the same
    // in each theme.
    auto token = [&](Token t) { return LumvexTheme::color(t, kind, isDark, palette); };
    // The desktop's secondary label colour, whatever the theme.
    const QColor secondaryLabel = LumvexTheme::color(Token::textSecondary, ThemeKind::classic, isDark, palette);
    const QColor clear = Qt::transparent;

    ThumbnailCellLook look;
    // A default QColor is invalid, so these fields get a real transparent colour before the
    // branches run.
    look.borderColor = clear;
    look.thumbnailBackground = clear;
    look.thumbnailBorderColor = clear;
    look.nameColor = secondaryLabel;
    look.badgeMark = token(Token::onAccent);
    look.badgeDisc = token(Token::accent);

    switch (kind) {
    case ThemeKind::classic:
        look.background = selected ? withAlpha(token(Token::accent), 0.15) : token(Token::cellFill);
        if (selected) {
            look.borderWidth = 2;
            look.borderColor = token(Token::accent);
        }
        break;
    case ThemeKind::aurora:
        look.background = clear;
        look.thumbnailRadius = 11;
        look.thumbnailBackground = token(Token::chipFill);
        // Selection is marked on the thumbnail and the name; the tile's own border keeps its width
        // of 0.
        if (selected) {
            look.thumbnailBorderWidth = 3;
            look.thumbnailBorderColor = token(Token::accent);
            look.nameColor = token(Token::accent);
            look.nameWeight = QFont::Bold; // semibold
            look.showsBadge = true;
        }
        break;
    case ThemeKind::clay:
        look.background = ClayPalette::print(isDark);
        look.cornerRadius = 10;
        // The width alone switches the border: its colour is set in both states.
        look.borderWidth = selected ? 3 : 0;
        look.borderColor = ClayPalette::accentFill();
        look.shadow = selected ? Shadow{withAlpha(ClayPalette::accentFill(), 0.45), 10, {0, 8}}
                               : Shadow{ClayPalette::drop(isDark), 5, {0, 3}};
        look.thumbnailRadius = 7;
        look.nameColor = token(Token::textPrimary);
        look.nameSize = 10.5;
        look.nameWeight = QFont::Bold; // semibold
        break;
    case ThemeKind::pop:
        look.background = clear;
        look.cornerRadius = 12;
        // The plate is shifted by 2 or 3 and the tag is tilted, so Pop turns off the clipping that
        // the other themes keep.
        look.clipsToBounds = false;
        look.plate = Plate{selected ? token(Token::accent) : PopPalette::inkShadow(isDark), selected ? 3.0 : 2.0};
        look.card = selected ? Card{PopPalette::card(isDark), token(Token::accent), 2.5}
                             : Card{PopPalette::card(isDark), PopPalette::ink(isDark), 1.5};
        // Unselected, the optional stays empty, which means no tag.
        if (selected) {
            Tag tag;
            tag.text = Localization::text("已选 ✓");
            tag.fill = PopPalette::selectedTag();
            look.tag = tag;
        }
        look.thumbnailRadius = 8;
        look.thumbnailBackground = token(Token::chipFill);
        look.nameColor = token(Token::textPrimary);
        look.nameWeight = QFont::Bold;
        break;
    }
    return look;
}
