#pragma once

#include <QPushButton>

// One segment of a segmented control: a checkable push button that
// assistive technology reads as a radio button, so the segments of one
// exclusive group read as one choice.
class SegmentButton : public QPushButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);
};
