#pragma once

#include <QRadioButton>

// One segment of a segmented control: drawn as a push button that stays down
// while chosen, but a radio button to the keyboard and to a screen reader, so
// the segments of one group read as one choice and arrows move between them.
class SegmentButton : public QRadioButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void initOption(class QStyleOptionButton* option) const;
};
