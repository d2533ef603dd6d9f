#include "Views/Common/WhenShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

namespace {

// Held by the widget: the change kept for its next show.
class Pending : public QObject {
public:
    explicit Pending(QWidget* widget)
        : QObject(widget)
    {
        setObjectName(QString::fromLatin1(kName));
        widget->installEventFilter(this);
    }

    static constexpr const char* kName = "lumvex_whenShown";

    static Pending* of(const QWidget* widget)
    {
        return widget->findChild<Pending*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    }

    // Each under what it changes, in the order last told.
    QList<std::pair<QString, std::function<void()>>> changes;

    // Whether enabling waits for a show, and the enabling a reader last
    // heard while one does.
    bool holdsEnabling = false;
    std::optional<bool> heardEnabled;

    void drop(const QString& what)
    {
        changes.removeIf([&](const auto& c) { return c.first == what; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::EnabledChange && holdsEnabling && !widget->isVisible()
            && widget->window()->isVisible()) {
            // Qt tells a reader from the change event: the widget is already
            // switched, its telling (and its repaint) waits for the show.
            if (!heardEnabled)
                heardEnabled = !widget->isEnabled();
            return true;
        }
        if (event->type() == QEvent::Show) {
            if (const std::optional<bool> heard = std::exchange(heardEnabled, std::nullopt);
                heard && *heard != widget->isEnabled()) {
                QEvent change(QEvent::EnabledChange);
                QCoreApplication::sendEvent(widget, &change);
            }
            // Taken first: a change may keep another.
            const auto now = std::exchange(changes, {});
            for (const auto& c : now)
                c.second();
        }
        return false;
    }
};

} // namespace

namespace WhenShown {

void apply(QWidget* widget, const QString& what, std::function<void()> change)
{
    if (!widget || !change)
        return;
    Pending* pending = Pending::of(widget);
    if (pending)
        pending->drop(what);
    // A window not yet shown (a view being made) is read whole as it shows.
    if (widget->isVisible() || !widget->window()->isVisible()) {
        change();
        return;
    }
    if (!pending)
        pending = new Pending(widget);
    pending->changes.append({what, std::move(change)});
}

void setName(QWidget* widget, const QString& name)
{
    if (!widget)
        return;
    QPointer<QWidget> guard(widget);
    apply(widget, QStringLiteral("name"), [guard, name] {
        if (guard && guard->accessibleName() != name)
            guard->setAccessibleName(name);
    });
}

void setDescription(QWidget* widget, const QString& description)
{
    if (!widget)
        return;
    QPointer<QWidget> guard(widget);
    apply(widget, QStringLiteral("description"), [guard, description] {
        if (guard && guard->accessibleDescription() != description)
            guard->setAccessibleDescription(description);
    });
}

bool isPending(const QWidget* widget)
{
    const Pending* pending = widget ? Pending::of(widget) : nullptr;
    return pending && (!pending->changes.isEmpty() || pending->heardEnabled);
}

void holdEnabling(QWidget* widget)
{
    if (!widget)
        return;
    Pending* pending = Pending::of(widget);
    if (!pending)
        pending = new Pending(widget);
    pending->holdsEnabling = true;
}

} // namespace WhenShown
