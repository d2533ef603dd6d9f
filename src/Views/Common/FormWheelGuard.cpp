#include "Views/Common/FormWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr char kForm[] = "lumvexWheelForm";
// Set while the control has a focus the user gave it (a click, Tab, a
// shortcut), not one the window handed out when it opened.
constexpr char kChosen[] = "lumvexWheelChosen";

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

// The control the wheel is over: the widget itself or the control it is part
// of (a spin box's text, a combo box's field).
QWidget* controlAt(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (isControl(w))
            return w;
    }
    return nullptr;
}

// The scrolled page the control lies on, if any.
QAbstractScrollArea* scrollingForm(const QWidget* control)
{
    for (QWidget* p = control->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (area && area->viewport()->isAncestorOf(control))
            return area;
    }
    return nullptr;
}

bool holdsFocus(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus)) && control->property(kChosen).toBool();
}

// Focus that comes and goes with the window or a pop-up keeps what it was.
bool keepsChoice(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

} // namespace

void FormWheelGuard::setForm(QWidget* widget)
{
    widget->setProperty(kForm, true);
}

bool FormWheelGuard::isFormControl(const QWidget* widget)
{
    if (!widget || !isControl(widget))
        return false;
    for (const QWidget* p = widget->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (p->property(kForm).toBool())
            return true;
    }
    return scrollingForm(widget) != nullptr;
}

void FormWheelGuard::scrollForm(QWidget* control, const QWheelEvent& wheel)
{
    QAbstractScrollArea* area = scrollingForm(control);
    if (!area)
        return;
    QWidget* page = area->viewport();
    QWheelEvent scroll(page->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                       wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                       wheel.source(), wheel.pointingDevice());
    QCoreApplication::sendEvent(page, &scroll);
}

bool FormWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (type) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (isControl(widget) && !keepsChoice(reason))
            widget->setProperty(kChosen, type == QEvent::FocusIn);
        return false;
    }
    case QEvent::MouseButtonPress:
        // A click on a control that has the focus already chooses it too.
        if (QWidget* control = controlAt(widget))
            control->setProperty(kChosen, true);
        return false;
    case QEvent::Wheel:
    case QEvent::Polish:
    case QEvent::ParentChange:
        break;
    default:
        return false;
    }
    if (type != QEvent::Wheel) {
        // The application gives the wheel's control the focus before any
        // filter sees the wheel: a form control never takes it that way.
        if (widget->focusPolicy() == Qt::WheelFocus && isFormControl(widget))
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    QWidget* control = controlAt(widget);
    if (!control || holdsFocus(control) || !isFormControl(control))
        return false;
    scrollForm(control, *static_cast<QWheelEvent*>(event));
    event->accept();
    return true;
}
