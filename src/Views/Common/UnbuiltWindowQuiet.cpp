#include "Views/Common/UnbuiltWindowQuiet.h"

#include "Views/Common/Accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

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

// Between a part's show event and the moment a reader is told it shows, Qt
// already counts it visible: what its show handler sets (its name, words,
// the keys) reached a reader from a part it still took for hidden. That news
// is kept until the part is told shown, then told in its order.
struct Held {
    QPointer<QObject> object;
    std::unique_ptr<QAccessibleEvent> event;
};

std::vector<QPointer<QWidget>>& partsShowing()
{
    static std::vector<QPointer<QWidget>> parts;
    return parts;
}

std::vector<Held>& held()
{
    static std::vector<Held> news;
    return news;
}

bool underPartShowing(const QWidget* widget)
{
    for (const QPointer<QWidget>& part : partsShowing()) {
        if (part && (part == widget || part->isAncestorOf(widget)))
            return true;
    }
    return false;
}

std::unique_ptr<QAccessibleEvent> copyOf(QAccessibleEvent* event)
{
    QObject* object = event->object();
    std::unique_ptr<QAccessibleEvent> copy;
    switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::Focus:
        copy = std::make_unique<QAccessibleEvent>(object, event->type());
        break;
    case QAccessible::StateChanged:
        copy = std::make_unique<QAccessibleStateChangeEvent>(
            object, static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
        break;
    case QAccessible::ValueChanged:
        copy = std::make_unique<QAccessibleValueChangeEvent>(
            object, static_cast<QAccessibleValueChangeEvent*>(event)->value());
        break;
    default:
        return nullptr;
    }
    copy->setChild(event->child());
    return copy;
}

void tellHeld()
{
    std::vector<Held> news = std::move(held());
    held().clear();
    for (Held& h : news) {
        if (h.object)
            Accessibility::passOn(h.event.get(), handlerBelow());
    }
}

void shown(QWidget* part)
{
    auto& parts = partsShowing();
    std::erase_if(parts, [part](const QPointer<QWidget>& p) { return !p || p == part; });
    if (parts.empty())
        tellHeld();
}

bool heldForShow(QAccessibleEvent* event)
{
    if (partsShowing().empty())
        return false;
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (!widget || !underPartShowing(widget))
        return false;
    std::unique_ptr<QAccessibleEvent> copy = copyOf(event);
    if (!copy)
        return false;
    held().push_back({event->object(), std::move(copy)});
    return true;
}

class ShowWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()
            && QAccessible::isActive()) {
            auto* widget = static_cast<QWidget*>(watched);
            // A window is still being built or is told whole as it shows.
            if (!widget->isWindow()) {
                if (partsShowing().empty()) {
                    // A part Qt never tells shown (it is told at the end of
                    // the same show) lets go of its news by the next turn.
                    QTimer::singleShot(0, qApp, [] {
                        partsShowing().clear();
                        tellHeld();
                    });
                }
                partsShowing().push_back(widget);
            }
        }
        return false;
    }
};

QPointer<ShowWatch>& showWatch()
{
    static QPointer<ShowWatch> watch;
    return watch;
}

void withoutUnbuiltNews(QAccessibleEvent* event)
{
    if (isBeingBuilt(event) || heldForShow(event))
        return;
    Accessibility::passOn(event, handlerBelow());
    if (event->type() == QAccessible::ObjectShow && !partsShowing().empty())
        if (auto* widget = qobject_cast<QWidget*>(event->object()))
            shown(widget);
}

} // namespace

namespace UnbuiltWindowQuiet {

void install()
{
    if (Accessibility::updateHandlerNow() == &withoutUnbuiltNews)
        return;
    handlerBelow() = QAccessible::installUpdateHandler(&withoutUnbuiltNews);
    if (!showWatch() && qApp) {
        showWatch() = new ShowWatch(qApp);
        qApp->installEventFilter(showWatch());
    }
}

void uninstall()
{
    if (Accessibility::updateHandlerNow() != &withoutUnbuiltNews)
        return;
    delete showWatch().data();
    partsShowing().clear();
    tellHeld();
    QAccessible::installUpdateHandler(handlerBelow());
    handlerBelow() = nullptr;
}

} // namespace UnbuiltWindowQuiet
