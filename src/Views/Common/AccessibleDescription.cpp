#include "Views/Common/AccessibleDescription.h"

#include "Views/Common/Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QWidget>

namespace {

constexpr const char* kPending = "lumvexDescriptionPending";
constexpr const char* kTold = "lumvexDescriptionTold";

class ToolTipFollower : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTipChange || !Accessibility::isActive() || watched->property(kPending).toBool())
            return false;
        watched->setProperty(kPending, true);
        // Queued on the widget: dropped with it, and the name set after the
        // tooltip is in when the reader reads.
        QMetaObject::invokeMethod(
            watched,
            [watched] {
                watched->setProperty(kPending, false);
                auto* widget = qobject_cast<QWidget*>(watched);
                // A description of its own is told by Qt as it is set, and a
                // hidden control says nothing; only a description that reads
                // otherwise than the one last told is news.
                if (!widget || !widget->accessibleDescription().isEmpty() || !widget->isVisible())
                    return;
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
                const QString now = iface ? iface->text(QAccessible::Description) : QString();
                // Before any change the reader read the description the
                // control was made with: nothing (a repeated name) is no news.
                const QVariant told = widget->property(kTold);
                if (told.isValid() ? told.toString() == now : now.isEmpty())
                    return;
                widget->setProperty(kTold, now);
                Accessibility::notify(watched, QAccessible::DescriptionChanged);
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

namespace AccessibleDescription {

QString of(const QWidget* widget, const QString& name)
{
    if (!widget)
        return {};
    QString text = widget->accessibleDescription();
    if (text.isEmpty())
        text = widget->toolTip();
    text = Accessibility::readable(text);
    return text == name ? QString() : text;
}

void follow(QWidget* widget)
{
    static auto* follower = new ToolTipFollower;
    if (widget)
        widget->installEventFilter(follower);
}

} // namespace AccessibleDescription
