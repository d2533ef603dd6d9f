/*
 * Tells a screen reader a tool button's role, state, menu and actions, and opens its menu on
 * request. install() registers factory(), which gives a ToolButtonInterface to a tool button
 * outside a choice group and null for the rest. "Show menu" goes through showMenuLater(); other
 * actions go to ButtonInterface.
 */
#include "Views/Common/ToolButtonAccessible.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/ChoiceGroup.h"

#include <QMenu>
#include <QToolButton>

ToolButtonInterface::ToolButtonInterface(QToolButton* button)
    : ButtonInterface(button)
{
}

QToolButton* ToolButtonInterface::toolButton() const
{
    return static_cast<QToolButton*>(widget());
}

bool ToolButtonInterface::isSplit() const
{
    return toolButton()->menu() && toolButton()->popupMode() == QToolButton::MenuButtonPopup;
}

// A button whose menu opens only when held reads as a drop-down; one with an arrow part or an
// instant menu reads as a menu button.
QAccessible::Role ToolButtonInterface::role() const
{
    const QToolButton* b = toolButton();
    if (!b->menu())
        return b->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    return b->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown : QAccessible::ButtonMenu;
}

QAccessible::State ToolButtonInterface::state() const
{
    QAccessible::State s = ButtonInterface::state();
    s.hotTracked = toolButton()->autoRaise();
    s.hasPopup = toolButton()->menu() != nullptr;
    return s;
}

int ToolButtonInterface::childCount() const
{
    return isSplit() ? 1 : 0;
}

// Answers for a menu in any popup mode, while childCount() reports one only for a split button.
QAccessibleInterface* ToolButtonInterface::child(int index) const
{
    if (index == 0 && toolButton()->menu())
        return QAccessible::queryAccessibleInterface(toolButton()->menu());
    return nullptr;
}

QStringList ToolButtonInterface::actionNames() const
{
    QStringList names;
    if (!widget()->isEnabled())
        return names;
    if (toolButton()->menu())
        names << showMenuAction();
    // With an instant popup and a menu, a click only opens the menu, so press and toggle are left
    // out; without a menu the popup mode does not matter.
    if (toolButton()->popupMode() != QToolButton::InstantPopup || !toolButton()->menu())
        names << (toolButton()->isCheckable() ? toggleAction() : pressAction());
    names << QAccessibleWidget::actionNames();
    return names;
}

void ToolButtonInterface::doAction(const QString& action)
{
    if (widget()->isEnabled() && action == showMenuAction()) {
        ToolButtonAccessible::showMenuLater(toolButton());
        return;
    }
    ButtonInterface::doAction(action);
}

namespace ToolButtonAccessible {

void showMenuLater(QToolButton* button)
{
    // The menu runs its own loop until it closes: opened inside the action,
    // the reader that asked would get no answer until then.
    QMetaObject::invokeMethod(
        button,
        [button] {
            // The button may have been disabled or hidden since the call was queued; if it was
            // destroyed, Qt drops the call.
            if (!button->isEnabled() || !button->isVisible())
                return;
            button->setDown(true);
            button->showMenu();
        },
        Qt::QueuedConnection);
}

// Qt asks with the object's own class name first, then with those of its base classes, so a
// subclass of QToolButton gets here too unless a factory claimed it earlier.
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
