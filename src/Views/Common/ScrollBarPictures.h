#pragma once

#include "App/Theme/ThemeKind.h"

#include <QImage>
#include <QRect>

#include <deque>
#include <functional>

class QPainter;
class QStyle;
class QStyleOptionSlider;

// Scroll bars drawn from pictures kept until they change, each picture
// painted and laid in bands of rows. A style fills a bar's groove and handle
// with gradients along the whole bar, which Qt's raster engine hands to its
// thread pool and waits for: on a busy machine a window resize waited on it
// at every step. A bar looks the same until it scrolls, resizes or changes
// state, so most paints only lay the kept bands.
class ScrollBarPictures {
public:
    // How many looks to keep: the bars that share them, at rest and under
    // the pointer, each take one.
    explicit ScrollBarPictures(int most);

    // Draws what `paint` paints for `bar` through the painter it is given.
    // What it paints may depend on the option, on `style` and on the theme;
    // anything else must be drawn without keeping.
    void draw(QPainter& painter, const QStyleOptionSlider& bar, const QStyle* style,
              const std::function<void(QPainter*)>& paint);

    int kept() const { return int(m_kept.size()); }

private:
    struct Key {
        QSize size;
        int orientation;
        int minimum, maximum, position, pageStep;
        bool upsideDown;
        int state, active, shown;
        Qt::LayoutDirection direction;
        qint64 palette;
        ThemeKind theme;
        const QStyle* style;
        qreal dpr;
        bool operator==(const Key&) const = default;
    };
    struct Kept {
        Key key;
        QImage picture;
    };

    int m_most;
    // Most recently drawn first.
    std::deque<Kept> m_kept;
};
