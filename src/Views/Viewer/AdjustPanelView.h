#pragma once

#include "Views/Viewer/ViewerCapsule.h"

#include <QList>

class ImageCanvasState;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class ViewerEditController;

// Adjust mode's bottom bar: the angle (slider and field), the canvas mode,
// quarter turns and flips, ten colour and detail sliders, enhance, reset,
// cancel and apply. Sliders write straight into the canvas state's
// adjustments; what needs the viewer (the rotation question, saving,
// leaving) goes through the controller, questions on the next turn.
class AdjustPanelView : public ViewerCapsule {
    Q_OBJECT
public:
    static constexpr int panelWidth = 720;

    AdjustPanelView(ImageCanvasState& canvas, ViewerEditController& controller, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QLineEdit* angleField() const { return m_angleField; }
    QSlider* angleSlider() const { return m_angleSlider; }
    QComboBox* canvasModePicker() const { return m_canvasMode; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* enhanceButton() const { return m_enhance; }
    // A colour or detail slider by its label ("亮度", "模糊"…).
    QSlider* slider(const QString& label) const;
    // Its value text as shown ("+0.20", "0").
    QString valueText(const QString& label) const;

    // Return in the angle field and the apply button, for tests.
    void submitAngle();
    void apply();
    void reset();

    // Called with a beep when a typed angle is refused (default: the application's).
    std::function<void()> beep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct SliderRow;
    void refresh();
    void syncAngleText();
    void angleSliderMoved(int value);
    bool hasTypedAngle() const;

    ImageCanvasState& m_canvas;
    ViewerEditController& m_controller;
    QSlider* m_angleSlider = nullptr;
    QLineEdit* m_angleField = nullptr;
    QComboBox* m_canvasMode = nullptr;
    QToolButton* m_flipH = nullptr;
    QToolButton* m_flipV = nullptr;
    QList<QToolButton*> m_turns;
    QPushButton* m_enhance = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QList<SliderRow*> m_rows;
    bool m_cancelledDrag = false;
    bool m_refreshing = false;
    // Hidden, the controls are left as they are (a reader hears a hidden
    // control switched off or renamed as news); they catch up as it shows.
    bool m_behind = false;
    double m_shownTotal = 0;
};
