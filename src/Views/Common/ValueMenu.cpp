#include "Views/Common/ValueMenu.h"

#include <QAction>
#include <QMenu>

namespace ValueMenu {

void opensOnChoice(QMenu* menu)
{
    if (!menu)
        return;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // Once the menu shows, so its opening is heard first, and after
        // whatever fills or checks its entries on the same signal.
        QMetaObject::invokeMethod(
            menu,
            [menu] {
                // A key or the mouse chose an entry first: that one stays.
                if (!menu->isVisible() || menu->activeAction())
                    return;
                for (QAction* action : menu->actions()) {
                    if (action->isChecked() && action->isVisible() && action->isEnabled() && !action->isSeparator()
                        && !action->menu()) {
                        menu->setActiveAction(action);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace ValueMenu
