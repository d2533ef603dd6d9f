#include "Views/Common/Accessibility.h"

#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

namespace {

QList<QAccessible::InterfaceFactory>& installed()
{
    static QList<QAccessible::InterfaceFactory> factories;
    return factories;
}

Accessibility::Recorder& recorder()
{
    static Accessibility::Recorder r;
    return r;
}

constexpr const char* kRoleProperty = "lumvexAccessibleRole";

QAccessibleInterface* roleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

namespace Accessibility {

void setRole(QWidget* widget, QAccessible::Role role)
{
    installFactory(roleFactory);
    widget->setProperty(kRoleProperty, int(role));
}

void installFactory(QAccessible::InterfaceFactory factory)
{
    if (installed().contains(factory))
        return;
    installed().append(factory);
    QAccessible::installFactory(factory);
}

bool isActive()
{
    return QAccessible::isActive() || bool(recorder());
}

void send(QAccessibleEvent& event)
{
    if (recorder())
        recorder()(event);
    QAccessible::updateAccessibility(&event);
}

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

} // namespace Accessibility
