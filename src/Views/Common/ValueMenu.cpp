#include "Views/Common/ValueMenu.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace ValueMenu {

namespace {

bool choosable(const QAction* action)
{
    return action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->menu();
}

void opensOn(QMenu* menu, std::function<bool(const QAction*)> wanted)
{
    if (!menu)
        return;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, wanted = std::move(wanted)] {
        // Once the menu shows, so its opening is heard first, and after
        // whatever fills or checks its entries on the same signal.
        QMetaObject::invokeMethod(
            menu,
            [menu, wanted] {
                // A key or the mouse chose an entry first: that one stays.
                if (!menu->isVisible() || menu->activeAction())
                    return;
                for (QAction* action : menu->actions()) {
                    if (choosable(action) && wanted(action)) {
                        menu->setActiveAction(action);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace

void opensOnChoice(QMenu* menu)
{
    opensOn(menu, [](const QAction* action) { return action->isChecked(); });
}

void opensOnFirstEntry(QMenu* menu)
{
    opensOn(menu, [](const QAction*) { return true; });
}

} // namespace ValueMenu
