#pragma once

#include "App/Theme/ThemeKind.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QString>

#include <optional>

// How a file tile of the grid looks under each theme, selected or not, in
// resolved colours. The painter draws exactly this; a theme or appearance
// switch makes a new look and repaints, nothing is reloaded.
struct ThumbnailCellLook {
    // Geometry shared by every theme (points).
    static constexpr double thumbnailInset = 8; // the square thumbnail: w - 16 wide
    static constexpr double labelGap = 6;       // thumbnail bottom to name
    static constexpr double labelInset = 4;     // name to the tile's sides and bottom
    static constexpr double badgeInset = 6;
    static constexpr double badgeSize = 18;

    struct Shadow {
        QColor color;
        double radius = 0;
        QPointF offset; // y down
        bool operator==(const Shadow&) const = default;
    };
    // Pop: a plate behind the card, moved right and down.
    struct Plate {
        QColor color;
        double offset = 0;
        bool operator==(const Plate&) const = default;
    };
    struct Card {
        QColor fill;
        QColor border;
        double borderWidth = 0;
        bool operator==(const Card&) const = default;
    };
    // Pop: the tilted "已选 ✓" tag at the top-right corner.
    struct Tag {
        QString text;
        QColor fill;
        QColor ink = Qt::white; // text and outline
        double fontSize = 13;     // the body text's: small type on a tilted plate blurs
        QFont::Weight weight = QFont::Black;
        double height = 22;
        double padding = 16;      // added to the text's width
        double cornerRadius = 11;
        double outlineWidth = 1.5;
        double rightInset = 2;
        double topInset = 1;
        double rotation = 8;      // degrees, clockwise
        bool operator==(const Tag&) const = default;
    };

    // The tile.
    QColor background; // transparent: none
    double cornerRadius = 8;
    double borderWidth = 0;
    QColor borderColor;
    std::optional<Shadow> shadow;
    bool clipsToBounds = true;
    // The thumbnail square.
    double thumbnailRadius = 6;
    QColor thumbnailBackground;
    double thumbnailBorderWidth = 0;
    QColor thumbnailBorderColor;
    // The name under it.
    QColor nameColor;
    double nameSize = 11;
    QFont::Weight nameWeight = QFont::Normal;
    // Aurora's check badge: the mark on a disc.
    bool showsBadge = false;
    QColor badgeMark;
    QColor badgeDisc;
    std::optional<Plate> plate;
    std::optional<Card> card;
    std::optional<Tag> tag;

    static ThumbnailCellLook make(ThemeKind kind, bool selected, bool isDark, const QPalette& palette);
    bool operator==(const ThumbnailCellLook&) const = default;
};
