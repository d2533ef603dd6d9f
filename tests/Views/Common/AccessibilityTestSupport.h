#pragma once

#include "Views/Common/Accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the accessibility tree as a screen reader does, and hearing the
// events the views send.
namespace AccessibilityTest {

inline QAccessibleInterface* of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

inline QString name(const QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline QStringList childNames(const QAccessibleInterface* iface)
{
    QStringList names;
    for (int i = 0; iface && i < iface->childCount(); ++i)
        names << name(iface->child(i));
    return names;
}

// The first interface under `root` (depth first, `root` included) that
// `match` accepts, walking child() as a reader walks down from the window.
inline QAccessibleInterface* find(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& match,
                                  int depth = 30)
{
    if (!root || depth < 0)
        return nullptr;
    if (match(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = find(root->child(i), match, depth - 1))
            return found;
    }
    return nullptr;
}

inline QAccessibleInterface* findNamed(QAccessibleInterface* root, QAccessible::Role role, const QString& text)
{
    return find(root, [&](QAccessibleInterface* i) { return i->role() == role && name(i) == text; });
}

// A reader's "show menu" on `iface`, whose menu is `menu`: whether the
// action answered before the menu ran (a menu run inside the action keeps
// the reader waiting for its answer until the menu closes) and whether the
// menu opened at all. Each opening closes the menu again at once.
struct MenuByReader {
    bool answeredFirst = false;
    bool opened = false;
};

inline MenuByReader showMenuByReader(QAccessibleInterface* iface, QMenu* menu)
{
    MenuByReader out;
    bool answered = false;
    const QMetaObject::Connection watch = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        out.opened = true;
        out.answeredFirst = answered;
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    answered = true;
    QElapsedTimer t;
    t.start();
    while (!(out.opened && !menu->isVisible()) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(watch);
    return out;
}

// The events sent through Accessibility::send while it lives: which, on
// what (by name) and, for an item, its index in the view.
class EventLog {
public:
    struct Event {
        QAccessible::Event type;
        QString target;
        int child = -1;
    };

    EventLog()
    {
        Accessibility::setRecorder([this](QAccessibleEvent& e) {
            m_events << Event{e.type(), name(e.accessibleInterface()), e.child()};
        });
    }
    ~EventLog() { Accessibility::setRecorder({}); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    const QList<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The targets' names of the events of one type, in order.
    QStringList targets(QAccessible::Event type) const
    {
        QStringList out;
        for (const Event& e : m_events) {
            if (e.type == type)
                out << e.target;
        }
        return out;
    }
    int count(QAccessible::Event type) const { return int(targets(type).size()); }

private:
    QList<Event> m_events;
};

} // namespace AccessibilityTest
