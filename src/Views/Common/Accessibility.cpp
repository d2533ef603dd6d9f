#include "Views/Common/Accessibility.h"

#include <QList>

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

} // namespace

namespace Accessibility {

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
