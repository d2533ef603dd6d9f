#pragma once

#include <QWidget>

// A floating capsule over the picture: the bar fill with a one-pixel line
// around it, rounded to half its height.
class ViewerCapsule : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Paints the capsule shape into `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};
