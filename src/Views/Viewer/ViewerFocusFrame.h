#pragma once

#include <QPointer>
#include <QWidget>

// The focus mark of the viewer's standard controls (the toolbar's buttons,
// the edit bars' buttons, swatches, sliders, pop-up and angle field): the
// themed focus ring drawn just outside the focused control, over the bar it
// sits on, as a layer of its own that follows the focus inside `area`. The
// ring has a light inner and an accent outer band, so it stands out at 3:1
// or more on light and dark bars alike. Widgets marked with leaveOut (the
// canvas, the edit overlays, which mark their own focus) get no ring.
class ViewerFocusFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 3;

    explicit ViewerFocusFrame(QWidget* area);

    static void leaveOut(QWidget* widget);
    // The control ringed now, if any.
    QWidget* target() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focus);
    void place();

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_target;
};
