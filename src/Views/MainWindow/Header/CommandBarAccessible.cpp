/*
 * Makes the command bar's open popup reachable as one more child, after the bar's own widgets.
 * childCount(), child() and indexOfChild() must agree on that position, so each asks popup()
 * afresh and counts the own children through QAccessibleWidget. The factory chooses the interface
 * by class name, and popupChanged() tells a reader to look again.
 */
#include "Views/MainWindow/Header/CommandBarAccessible.h"

#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"

#include <QTimer>

namespace {

// The display-settings panel: a dialog named by its title, whose parent is
// the bar that opened it rather than the application.
class PopoverAccessible : public QAccessibleWidget {
public:
    explicit PopoverAccessible(QWidget* popover)
        : QAccessibleWidget(popover, QAccessible::Dialog)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Localization::text("显示设置");
        return QAccessibleWidget::text(type);
    }

    QAccessibleInterface* parent() const override
    {
        if (QWidget* opener = widget()->parentWidget())
            return QAccessible::queryAccessibleInterface(opener);
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* commandBarFactory(const QString& className, QObject* object)
{
    // The casts below rest on the class name alone; null means the object gets no interface from
    // here.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("CommandBarView"))
        return new CommandBarAccessible(static_cast<CommandBarView*>(object));
    if (className == QLatin1String("DisplaySettingsPopover"))
        return new PopoverAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

CommandBarAccessible::CommandBarAccessible(CommandBarView* bar)
    : QAccessibleWidget(bar, QAccessible::ToolBar)
{
}

void CommandBarAccessible::install()
{
    Accessibility::installFactory(commandBarFactory);
}

void CommandBarAccessible::popupChanged(CommandBarView* bar)
{
    if (!Accessibility::isActive())
        return;
    // With the bar as context object, the call is dropped if the bar is destroyed before the next
    // turn.
    QTimer::singleShot(0, bar, [bar] { Accessibility::childrenChanged(bar); });
}

QWidget* CommandBarAccessible::popup() const
{
    // A popup that is closed but not yet deleted is hidden, and must no longer count as a child.
    QWidget* open = static_cast<CommandBarView*>(widget())->openPopup();
    return open && open->isVisible() ? open : nullptr;
}

int CommandBarAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (popup() ? 1 : 0);
}

QAccessibleInterface* CommandBarAccessible::child(int index) const
{
    // With 12 own children, indexes 0 to 11 go to Qt, 12 is the popup if one is open, and anything
    // above gives null.
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    if (index == own)
        if (QWidget* open = popup())
            return QAccessible::queryAccessibleInterface(open);
    return nullptr;
}

int CommandBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    QWidget* open = popup();
    // Compared by widget, not by interface pointer. The result is the same index at which child()
    // returns the popup.
    if (open && child && child->object() == open)
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}
