#pragma once

#include "App/Theme/NavRowLook.h"

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

class QPainter;

// A Pop sidebar row's chrome: the row's content drawn as one colour (accent
// when selected, else white) over a cream bite pill (selected), a yellow
// capsule (drop target) or a faint white capsule (hovered). Selection wins
// over the drop target.
class PopNavRowChrome {
public:
    PopNavRowChrome(bool isSelected, bool hovered, bool isDropTargeted);

    static constexpr qreal verticalPadding = 5;
    static constexpr qreal trailingPadding = 6;
    // The bite pill reaches this far beyond the row, to the sidebar's edge.
    static constexpr qreal pillOverhang = 6;
    static constexpr qreal dropStrokeWidth = 1.5;

    const NavRowLook& look() const { return m_look; }
    // The colour every piece of content is drawn in.
    QColor contentColor(const QColor& accent) const;
    // The background behind the padded row `rect`; empty when there is none.
    QPainterPath backgroundShape(const QRectF& rect) const;
    void paintBackground(QPainter& painter, const QRectF& rect, bool isDark) const;

    // `content` in `color` with its own coverage: a single-colour silhouette.
    static QPixmap silhouette(const QPixmap& content, const QColor& color);

private:
    NavRowLook m_look;
};
