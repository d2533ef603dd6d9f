#include "Views/Common/ToolButtonAccessible.h"

#include "Views/Common/AccessibleDescription.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ChoiceGroup.h"

#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

ToolButtonInterface::ToolButtonInterface(QToolButton* button)
    : QAccessibleWidget(button)
{
    AccessibleDescription::follow(button);
}

QToolButton* ToolButtonInterface::button() const
{
    return static_cast<QToolButton*>(widget());
}

bool ToolButtonInterface::isSplit() const
{
    return button()->menu() && button()->popupMode() == QToolButton::MenuButtonPopup;
}

QAccessible::Role ToolButtonInterface::role() const
{
    const QToolButton* b = button();
    if (!b->menu())
        return b->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    return b->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown : QAccessible::ButtonMenu;
}

QAccessible::State ToolButtonInterface::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const QToolButton* b = button();
    s.checkable = b->isCheckable();
    s.checked = b->isChecked();
    s.pressed = b->isDown();
    s.hotTracked = b->autoRaise();
    s.hasPopup = b->menu() != nullptr;
    return s;
}

QString ToolButtonInterface::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        QString name = widget()->accessibleName();
        if (name.isEmpty()) {
            name = button()->text();
            name.replace(QLatin1String("&&"), QString(QChar(0xE000)));
            name.remove(QLatin1Char('&'));
            name.replace(QChar(0xE000), QLatin1Char('&'));
        }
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

int ToolButtonInterface::childCount() const
{
    return isSplit() ? 1 : 0;
}

QAccessibleInterface* ToolButtonInterface::child(int index) const
{
    if (index == 0 && button()->menu())
        return QAccessible::queryAccessibleInterface(button()->menu());
    return nullptr;
}

QStringList ToolButtonInterface::actionNames() const
{
    QStringList names;
    if (!widget()->isEnabled())
        return names;
    if (button()->menu())
        names << showMenuAction();
    if (button()->popupMode() != QToolButton::InstantPopup || !button()->menu())
        names << (button()->isCheckable() ? toggleAction() : pressAction());
    names << QAccessibleWidget::actionNames();
    return names;
}

void ToolButtonInterface::doAction(const QString& action)
{
    if (!widget()->isEnabled())
        return;
    if (action == pressAction()) {
        button()->click();
    } else if (action == toggleAction()) {
        button()->toggle();
    } else if (action == showMenuAction()) {
        button()->setDown(true);
        button()->showMenu();
    } else {
        QAccessibleWidget::doAction(action);
    }
}

QStringList ToolButtonInterface::keyBindingsForAction(const QString& action) const
{
    if (action == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    return {};
}

namespace ToolButtonAccessible {

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // A choice's members read as radio buttons through their own interface.
    if (className != QLatin1String("QToolButton") || ChoiceGroup::isMember(object))
        return nullptr;
    auto* button = qobject_cast<QToolButton*>(object);
    return button ? new ToolButtonInterface(button) : nullptr;
}

void install()
{
    Accessibility::installFactory(factory);
}

} // namespace ToolButtonAccessible
