#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

// The wheel changes a pop-up, slider or spin box inside a form (a scrolled
// page, or a panel marked as a form) only while that control has the
// keyboard focus the user gave it (a click, Tab); otherwise the wheel
// scrolls the form, so scrolling past a control never changes a setting.
// The focus a window hands its first control when it opens does not count,
// and form controls never take the focus by the wheel. Controls on a canvas
// or a toolbar keep the wheel.
// Installed once on the application.
class FormWheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A panel of controls that does not scroll (the adjust panel, a popover).
    static void setForm(QWidget* widget);
    // Whether `widget` is a pop-up, slider or spin box inside a form.
    static bool isFormControl(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void scrollForm(QWidget* control, const QWheelEvent& wheel);
};
