#pragma once

#include <QImage>
#include <QScrollBar>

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
    QImage m_picture;
};
