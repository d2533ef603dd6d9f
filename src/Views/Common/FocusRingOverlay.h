#pragma once

#include <QFocusFrame>
#include <QPointer>

// The focus ring of a control that draws none itself (a scroll area, a
// table, a canvas, a video area): a layer over the control, passing the
// pointer through, that shows the application's ring along its inside edge
// while the control has the focus.
// A focus frame to Qt, so a screen reader never lists it as a child.
class FocusRingOverlay : public QFocusFrame {
    Q_OBJECT
public:
    // Rings `control` while it has the focus; the layer is its child.
    static FocusRingOverlay* attach(QWidget* control, qreal radius = 0);

    // Whether the ring shows now.
    bool isRinging() const { return !isHidden(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingOverlay(QWidget* control, qreal radius);
    void sync();

    QPointer<QWidget> m_control;
    qreal m_radius = 0;
};
