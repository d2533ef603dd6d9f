#pragma once

#include "App/Theme/AppearanceMode.h"
#include "App/Theme/ThemeKind.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

// The shared colour vocabulary of the main-window looks. Views never hold a
// fixed colour: they name a token and resolve it at paint time for their own
// palette (ThemeColor::color in the UI), so a theme or appearance switch
// needs only a repaint.
namespace LumvexTheme {

enum class Token {
    accent,           // accent fills, primary buttons, selection marks
    onAccent,         // text and symbols on an accent fill
    textPrimary,
    textSecondary,
    cellFill,         // image cells of the grid
    folderCellFill,   // folder cells of the grid
    viewerBackground,
    viewerVeil,       // veil over the viewer's blurred backdrop
    wall,             // window background under the glows and the viewer backdrop
    glow1,
    glow2,
    glow3,
    glow4,
    glassFill,
    glassStroke,      // 1-px outline of glass panels and the action dock
    contentPanel,
    chipFill,         // chips, circular buttons, search capsule, unselected rows
    chipOn,           // the active chip
    chipOnText,
    pill,             // selected segment, selected sidebar row
    dockFill,
    line,             // divider lines
    // The desktop's named colours, the same under every theme.
    systemBlue,
    systemTeal,
    systemGreen,
    systemOrange,
    systemRed,
    systemPurple,
    systemCyan,
    systemPink,
    tertiaryText,
    systemYellow,     // the trimming range and its handles
};

inline constexpr std::array allTokens {
    Token::accent, Token::onAccent, Token::textPrimary, Token::textSecondary, Token::cellFill,
    Token::folderCellFill, Token::viewerBackground, Token::viewerVeil, Token::wall, Token::glow1,
    Token::glow2, Token::glow3, Token::glow4, Token::glassFill, Token::glassStroke, Token::contentPanel,
    Token::chipFill, Token::chipOn, Token::chipOnText, Token::pill, Token::dockFill, Token::line,
    Token::systemBlue, Token::systemTeal, Token::systemGreen, Token::systemOrange, Token::systemRed,
    Token::systemPurple, Token::systemCyan, Token::systemPink, Token::tertiaryText, Token::systemYellow,
};

// The token's code name ("accent", "glow1", ...), for logs and tests.
QString name(Token token);

// The colour of `token` under `kind` for a light or dark look. Themes
// without a colour of their own for a token fall back to the Classic one,
// which comes from the palette's roles (accent: Highlight; label: WindowText;
// window background: Window; control background: Base; text on accent:
// HighlightedText).
QColor color(Token token, ThemeKind kind, bool isDark, const QPalette& palette);

// The theme of the shell last built; Classic until then. Written on the main
// thread by the content view, read anywhere.
ThemeKind activeKind();
void setActiveKind(ThemeKind kind);

// `color` under activeKind() for the palette's own lightness.
QColor color(Token token, const QPalette& palette);

// 0xRRGGBB of the light or the dark look, opaque.
QColor dynamic(quint32 light, quint32 dark, bool isDark);

// Whether a palette draws dark: its window background is darker than mid grey.
bool isDark(const QPalette& palette);

QString title(ThemeKind kind);
QString title(AppearanceMode mode);

} // namespace LumvexTheme
