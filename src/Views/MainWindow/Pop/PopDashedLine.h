#pragma once

#include <QWidget>

// A 1.5-px dashed rule (3 on, 3 off) across the width it is given, in the
// secondary text colour at 60 %.
class PopDashedLine : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal lineWidth = 1.5;

    explicit PopDashedLine(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
