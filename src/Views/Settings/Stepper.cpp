/*
 * Turns arrow clicks, Up/Down and Page keys, and values set by a screen reader into signals,
 * without changing the stored value itself. Clicks and keys emit a signed count of steps, while a
 * reader's request emits a target value already rounded and clamped. The owner answers by calling
 * setValue, setRange and setLimits, which feed what the accessible interface reports and which
 * arrows are enabled. The limits and the range are kept apart, so the owner has to update both
 * when its bounds change.
 */
#include "Views/Settings/Stepper.h"

#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ShownValueAccessible.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRing = 3;

QToolButton* arrow(Qt::ArrowType type, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    // Qt emits clicked on each repeat, so a held arrow keeps stepping: after 400 ms, then about
    // every 80 ms.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
    button->setFixedSize(18, 12);
    // Keeps Tab and clicks from focusing a button, so key presses arrive at the Stepper's own
    // keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

// A spin box to a reader, not a filler with two buttons in it.
class StepperAccessible : public ShownValueAccessible {
public:
    explicit StepperAccessible(Stepper* stepper) : ShownValueAccessible(stepper, QAccessible::SpinBox) {}

    QString shownText() const override { return Accessibility::readable(stepper()->valueText()); }
    QVariant currentValue() const override { return stepper()->value(); }
    void setCurrentValue(const QVariant& value) override { stepper()->ask(value.toDouble()); }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return stepper()->step(); }

private:
    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }
};

QAccessibleInterface* stepperFactory(const QString&, QObject* object)
{
    if (auto* stepper = qobject_cast<Stepper*>(object))
        return new StepperAccessible(stepper);
    // Null tells Qt that this factory has no interface for the object, leaving it to others.
    return nullptr;
}

} // namespace

Stepper::Stepper(const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
{
    Accessibility::installFactory(stepperFactory);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    auto* column = new QVBoxLayout(this);
    // Room for the focus ring around the buttons.
    column->setContentsMargins(kRing, kRing, kRing, kRing);
    column->setSpacing(0);
    m_up = arrow(Qt::UpArrow, Localization::text("增加"), this);
    m_down = arrow(Qt::DownArrow, Localization::text("减少"), this);
    column->addWidget(m_up);
    column->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
}

void Stepper::setLimits(bool atMinimum, bool atMaximum)
{
    // Acts only when the enabled state and the limit disagree, that is, when both flags are equal.
    if (m_down->isEnabled() == atMinimum)
        m_down->setEnabled(!atMinimum);
    if (m_up->isEnabled() == atMaximum)
        m_up->setEnabled(!atMaximum);
}

void Stepper::setRange(int minimum, int maximum, int step)
{
    m_minimum = minimum;
    // Keeps the maximum from falling below the minimum, which std::clamp in ask() requires.
    m_maximum = std::max(minimum, maximum);
    m_step = step;
}

void Stepper::ask(double value)
{
    // NaN and infinities are dropped. Clamping happens as double, before the cast, so a huge
    // number cannot overflow int: with a range of 1 to 60, 72.4 rounds to 72 and is emitted as 60.
    if (std::isfinite(value))
        Q_EMIT valueAsked(int(std::clamp(std::round(value), double(m_minimum), double(m_maximum))));
}

void Stepper::setValue(int value, const QString& text)
{
    if (value == m_value && text == m_text)
        return;
    // Stored before the event goes out, so a reader that queries in response gets the new value
    // and text.
    m_value = value;
    m_text = text;
    if (Accessibility::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        Accessibility::send(event);
    }
}

void Stepper::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys on the numeric pad carry KeypadModifier; masking it lets them count as
    // unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // The page keys step ten at once, as a spin box's do, never scrolling
    // the page under a control that has a use for them.
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down || page)) {
        const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
        if ((up ? m_up : m_down)->isEnabled())
            Q_EMIT stepped((up ? 1 : -1) * (page ? 10 : 1));
        // Accepted even when the arrow is disabled and nothing was emitted, so at a limit the key
        // does not pass on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Stepper::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FocusRing::paint(p, this, QRectF(rect()), 4);
}

void Stepper::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void Stepper::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
