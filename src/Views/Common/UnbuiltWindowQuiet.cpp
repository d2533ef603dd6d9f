#include "Views/Common/UnbuiltWindowQuiet.h"

#include "Views/Common/Accessibility.h"

#include <QAccessible>
#include <QWidget>

namespace {

QAccessible::UpdateHandler& handlerBelow()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

bool isBeingBuilt(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::Focus:
        return false;
    default:
        break;
    }
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    // Qt marks a window the first time it is shown or hidden on purpose.
    return !window->isVisible() && !window->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void withoutUnbuiltNews(QAccessibleEvent* event)
{
    if (isBeingBuilt(event))
        return;
    Accessibility::passOn(event, handlerBelow());
}

} // namespace

namespace UnbuiltWindowQuiet {

void install()
{
    if (Accessibility::updateHandlerNow() == &withoutUnbuiltNews)
        return;
    handlerBelow() = QAccessible::installUpdateHandler(&withoutUnbuiltNews);
}

void uninstall()
{
    if (Accessibility::updateHandlerNow() != &withoutUnbuiltNews)
        return;
    QAccessible::installUpdateHandler(handlerBelow());
    handlerBelow() = nullptr;
}

} // namespace UnbuiltWindowQuiet
