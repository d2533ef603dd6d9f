/*
 * Connects the views to Qt's accessibility layer: it installs interface factories, sends events
 * and works out the text a reader gets. notify() and childrenChanged() stop early when isActive()
 * is false, and otherwise pass their events to send(), which counts focus events, calls the
 * recorder and then hands over to Qt. The factory list, recorder and focus count are
 * function-local statics shared by the whole process, with no locking here.
 */
#include "Views/Common/Accessibility.h"

#include "Views/Common/ButtonAccessible.h"
#include "Views/Common/ToolButtonAccessible.h"

#include <QAccessibleWidget>
#include <QFormLayout>
#include <QLabel>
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
    // Null lets Qt go on to the factories installed earlier, so widgets without the property keep
    // their usual interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

quint64& focusCount()
{
    static quint64 count = 0;
    return count;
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
    // Qt asks the newest factory first: the buttons' general ones go in
    // before all others, so a view's own for one of its buttons wins.
    if (installed().isEmpty()) {
        for (QAccessible::InterfaceFactory general : {ButtonAccessible::factory, ToolButtonAccessible::factory}) {
            installed().append(general);
            QAccessible::installFactory(general);
        }
    }
    // The list is checked because Qt would otherwise be handed the same factory on each setRole()
    // call.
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
    // Counted whether or not anything listens.
    if (event.type() == QAccessible::Focus)
        ++focusCount();
    if (recorder())
        recorder()(event);
    QAccessible::updateAccessibility(&event);
}

QAccessible::UpdateHandler updateHandlerNow()
{
    // The handler is read by swapping it out, since installUpdateHandler() returns the previous
    // one; the second call puts it back at once.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(current);
    return current;
}

void passOn(QAccessibleEvent* event, QAccessible::UpdateHandler below)
{
    // The calling handler steps aside while Qt delivers the event. Left installed, it would be
    // called again by updateAccessibility() and recurse without end.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(below);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

quint64 focusesSent()
{
    return focusCount();
}

QString labelOf(const QWidget* widget)
{
    if (!widget)
        return {};
    QString label = widget->accessibleName();
    if (label.isEmpty() && widget->parentWidget()) {
        // The buddy search covers the parent's direct children, so a label nested in another
        // container is not found.
        const QList<QLabel*> labels = widget->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (const QLabel* l : labels) {
            if (l->buddy() == widget) {
                label = l->text();
                break;
            }
        }
        if (label.isEmpty()) {
            if (auto* form = qobject_cast<QFormLayout*>(widget->parentWidget()->layout())) {
                if (auto* l = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(widget))))
                    label = l->text();
            }
        }
        // "&&" is a written "&", a single one marks the mnemonic.
        label.replace(QLatin1String("&&"), QString(QChar(0xE000)));
        // The written ampersands are parked on a private-use character while the mnemonic marks
        // go: "&Save && Exit" becomes "Save & Exit". An accessible name skips this block and keeps
        // its ampersands.
        label.remove(QLatin1Char('&'));
        label.replace(QChar(0xE000), QLatin1Char('&'));
    }
    return readable(label);
}

QString readable(QString text)
{
    static constexpr char16_t kInvisible[] = {0x00AD, 0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF};
    for (char16_t c : kInvisible)
        text.remove(QChar(c));
    return text;
}

void notify(QObject* object, QAccessible::Event type)
{
    if (!object || !isActive())
        return;
    QAccessibleEvent event(object, type);
    send(event);
}

void childrenChanged(QObject* object)
{
    if (!object || !isActive())
        return;
    QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(object);
    if (!parent || !parent->isValid())
        return;
    const int count = parent->childCount();
    // 16 children get an event each; 17 get a single one.
    if (count > kItemEvents) {
        // focusChild() may answer a deeper descendant: only a child will do.
        // Its parent is asked first: a list's index of a child may walk it.
        QAccessibleInterface* current = parent->focusChild();
        // With no focused child, or one that is not a direct child, the first child stands for the
        // change; if that is null too, nothing is sent.
        if (!current || (current->parent() != parent && parent->indexOfChild(current) < 0))
            current = parent->child(0);
        if (current) {
            QAccessibleEvent event(current, QAccessible::ObjectCreated);
            send(event);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A null child is skipped and the rest are still told.
        if (QAccessibleInterface* child = parent->child(i)) {
            QAccessibleEvent event(child, QAccessible::ObjectCreated);
            send(event);
        }
    }
}

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

} // namespace Accessibility
