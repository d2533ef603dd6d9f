#pragma once

#include "Views/Common/ScrollBarPictures.h"

#include <QScrollBar>

class QStyleOptionSlider;

// A scroll bar that draws its resting look from a kept picture in bands
// (ScrollBarPictures) under a style that does not keep its bars itself.
// Under the pointer or during a press Qt paints the bar, with its hover and
// pressed parts; under a BandedScrollBarStyle the style keeps every state.
class BandedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The style option the bar is painted with while nothing hovers or presses it.
    QStyleOptionSlider restingOption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScrollBarPictures m_picture{1};
};
