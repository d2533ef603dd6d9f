#pragma once

#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThemeKind.h"
#include "App/Theme/ThumbnailCellLook.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

// How a folder tile of the grid looks in each of its conditions, as a table
// the painter resolves at paint time. Every theme draws the standard look
// until it brings cell styles of its own.
namespace FolderCellLook {

// A colour: a theme token, or a desktop colour (the Classic value of the
// token whatever the theme), or one of a theme palette's own, at an opacity.
struct Paint {
    enum class Own { none, clayAccentFill, clayWell };
    LumvexTheme::Token token;
    bool desktop = false;
    double alpha = 1.0;
    Own own = Own::none; // when set, the token is not read
    bool operator==(const Paint&) const = default;
};

struct Look {
    std::optional<Paint> background; // absent: clear
    std::optional<Paint> border;     // absent: none
    double borderWidth = 0;
    Paint label;
    double cornerRadius = 8;
    double labelSize = 11;
    QFont::Weight labelWeight = QFont::Normal;
    // The theme draws its own folder over the thumbnail square.
    bool replacesIcon = false;
    bool operator==(const Look&) const = default;
};

// The first condition that holds decides: drop target, selected, hovered.
Look look(ThemeKind kind, bool selected, bool dropTarget, bool hovered);

// Whether `kind` draws its own folder in place of the icon.
inline bool replacesIcon(ThemeKind kind) { return kind == ThemeKind::clay; }

QColor resolve(const Paint& paint, ThemeKind kind, bool isDark, const QPalette& palette);

// The Pop folder card, in resolved colours: a plate (ink shadow 2 off, or
// accent 3 off when selected or a drop target), the card in the tile colour
// of the folder's name stroked accent or ink (3 as a drop target, 2.5
// selected, else 1.5), a bold label and the selection tag. Hovering only
// turns the stroke to the accent.
struct PopLook {
    ThumbnailCellLook::Plate plate;
    ThumbnailCellLook::Card card;
    std::optional<ThumbnailCellLook::Tag> tag;
    QColor label;
    QFont::Weight labelWeight = QFont::Bold;
    double cornerRadius = 12;
    bool operator==(const PopLook&) const = default;
};

PopLook popLook(const QString& name, bool selected, bool dropTarget, bool hovered, bool isDark,
                const QPalette& palette);

} // namespace FolderCellLook
