#pragma once

#include "App/Theme/ThemeKind.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>

// A scroll bar that paints its resting look in bands of rows. The style
// fills the groove and the handle with gradients along the whole bar, which
// Qt's raster engine hands to its thread pool and waits for: on a busy
// machine a window resize waited on it at every step. Under the pointer or
// during a press Qt paints the bar itself, with its hover and pressed parts.
class BandedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The style option the bar is painted with while nothing hovers or presses it.
    QStyleOptionSlider restingOption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the resting picture shows.
    struct Look {
        QRect rect;
        QStyle::State state;
        qint64 palette = 0;
        ThemeKind theme = ThemeKind::classic; // a style may take the theme's colours
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int minimum = 0, maximum = 0, position = 0, pageStep = 0;
        bool upsideDown = false;
        qreal dpr = 0;
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };

    void paintPicture(const QStyleOptionSlider& option, QSize pixels, qreal dpr);

    QImage m_picture;
    Look m_pictured;
};
