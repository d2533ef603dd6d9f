#pragma once

#include <QColor>

class QPainter;
class QRect;
class QStyleOptionSlider;

// The thumb the themes give their scroll bars: a capsule of one translucent
// colour along the slider, stronger (and maybe thicker) under the pointer or
// while dragged. Each theme sets its colour, strength, thickness and place.
struct CapsuleThumb {
    enum class Across {
        farEdge, // the capsule's far side (right or bottom) `offset` in from the bar's
        middle,  // the capsule's middle `offset` past the middle of the bar's rect
    };

    QColor ink;
    qreal restAlpha = 0.3;
    qreal activeAlpha = 0.5;
    qreal thickness = 6;
    qreal activeThickness = 6;
    Across across = Across::middle;
    qreal offset = 0;
    qreal endInset = 2; // in from each end of the slider

    // Under the pointer or pressed.
    static bool isActive(const QStyleOptionSlider& bar);

    // `slider` is the style's slider rect for `bar`; across, the capsule
    // is placed in `bar.rect`.
    void paint(QPainter* painter, const QStyleOptionSlider& bar, const QRect& slider) const;
};
