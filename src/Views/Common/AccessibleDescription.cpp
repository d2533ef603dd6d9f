#include "Views/Common/AccessibleDescription.h"

#include "Views/Common/Accessibility.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr const char* kPending = "lumvexDescriptionPending";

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
