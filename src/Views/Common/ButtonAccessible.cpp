/*
 * Answers a screen reader's questions about a button from the live widget, so nothing read here
 * can go stale. The factory decides which buttons get this interface. actionNames offers actions
 * by kind of button, doAction carries them out, and what is not handled here falls through to
 * QAccessibleWidget.
 */
#include "Views/Common/ButtonAccessible.h"

#include "Views/Common/AccessibleDescription.h"
#include "Views/Common/ChoiceGroup.h"

#include <QAbstractButton>
#include <QKeySequence>

namespace {

QString withoutMnemonic(QString text)
{
    // A doubled ampersand stands for a literal one, so it is parked in a private-use character
    // while the single markers are removed: "Save && E&xit" ends as "Save & Exit".
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

} // namespace

ButtonInterface::ButtonInterface(QAbstractButton* button)
    : QAccessibleWidget(button)
{
    AccessibleDescription::follow(button);
}

QAbstractButton* ButtonInterface::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QAccessible::Role ButtonInterface::role() const
{
    const QAbstractButton* b = button();
    if (b->isCheckable())
        return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::PushButton;
}

QAccessible::State ButtonInterface::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const QAbstractButton* b = button();
    s.checkable = b->isCheckable();
    s.checked = b->isChecked();
    s.pressed = b->isDown();
    return s;
}

QString ButtonInterface::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        QString name = widget()->accessibleName();
        // An explicit accessible name wins, then the caption without its mnemonic marker, then
        // whatever Qt finds.
        if (name.isEmpty())
            name = withoutMnemonic(button()->text());
        return name.isEmpty() ? QAccessibleWidget::text(type) : name;
    }
    case QAccessible::Description:
        return AccessibleDescription::of(widget(), text(QAccessible::Name));
    case QAccessible::Accelerator: {
        const QKeySequence key = QKeySequence::mnemonic(button()->text());
        return key.isEmpty() ? QAccessibleWidget::text(type) : key.toString(QKeySequence::NativeText);
    }
    default: return QAccessibleWidget::text(type);
    }
}

QStringList ButtonInterface::actionNames() const
{
    QStringList names;
    if (!widget()->isEnabled())
        return names;
    // A plain button offers press, an independent checkable one toggle and press, and an
    // auto-exclusive one toggle alone.
    if (button()->isCheckable())
        names << toggleAction();
    // One of a choice is chosen by its toggle alone, as Qt's radio buttons are.
    if (!button()->isCheckable() || !button()->autoExclusive())
        names << pressAction();
    names << QAccessibleWidget::actionNames();
    return names;
}

void ButtonInterface::doAction(const QString& action)
{
    if (!widget()->isEnabled())
        return;
    // click() also emits clicked, while toggle() only changes the checked state, so handlers
    // connected to clicked run for a press alone.
    if (action == pressAction())
        button()->click();
    else if (action == toggleAction())
        button()->toggle();
    else
        QAccessibleWidget::doAction(action);
}

QStringList ButtonInterface::keyBindingsForAction(const QString& action) const
{
    if (action == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    return {};
}

namespace ButtonAccessible {

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt asks with the object's own class name first, then with each base class in turn. Matching
    // only the base name lets interfaces for more specific classes win. Joined choice members are
    // refused here.
    if (className != QLatin1String("QAbstractButton") || ChoiceGroup::isMember(object))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button ? new ButtonInterface(button) : nullptr;
}

} // namespace ButtonAccessible
