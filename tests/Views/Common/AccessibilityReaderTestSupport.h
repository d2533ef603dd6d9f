#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Qt's platform layer turns accessibility on only when a screen reader's
// bridge asks for it, and the offscreen platform has no bridge. These are
// Qt's own platform classes, declared only as far as a test calls them, so
// the test can turn it on as a reader's arrival does. The offscreen platform
// keeps the base class's accessibility object.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace AccessibilityTest {

// Leaves freed heap blocks the size of a short list's storage full of a
// pointer to nothing, as a long session leaves the heap. An interface that
// reads a child from past its list's end then crashes on it every time,
// instead of reading whatever the block held before (often nothing).
inline void litterTheHeap()
{
    constexpr int kBlocks = 16;
    for (size_t size : {size_t(24), size_t(32), size_t(40), size_t(56), size_t(72)}) {
        void* blocks[kBlocks];
        for (void*& block : blocks) {
            block = std::malloc(size);
            std::memset(block, 0xab, size);
        }
        for (void* block : blocks)
            std::free(block);
    }
}

// A screen reader in the process: accessibility is on, and on every event
// it asks for the event's object and reads it, its parents up to the
// application and its children a few levels down (name, role, states,
// rectangle, focused child, index in the parent), as a bridge does when a
// client walks the tree while the window changes. Whatever object an
// interface hands out that is gone crashes here (under the address
// sanitizer for certain) instead of in a user's session.
class TreeReader {
public:
    TreeReader()
    {
        self() = this;
        if (QGuiApplicationPrivate::platform_integration) {
            if (QPlatformAccessibility* a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(true);
        }
        m_previous = QAccessible::installUpdateHandler(&TreeReader::heard);
    }
    ~TreeReader()
    {
        QAccessible::installUpdateHandler(m_previous);
        if (QGuiApplicationPrivate::platform_integration) {
            if (QPlatformAccessibility* a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(false);
        }
        self() = nullptr;
    }
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

    // The events heard and the interfaces read so far.
    int events() const { return m_events; }
    int reads() const { return m_reads; }

    // Reads every window's whole tree from the application down, as a client
    // listing the desktop does.
    void readAll()
    {
        if (QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp))
            readDown(app, 40);
    }

private:
    static TreeReader*& self()
    {
        static TreeReader* reader = nullptr;
        return reader;
    }

    static void heard(QAccessibleEvent* event)
    {
        TreeReader* r = self();
        if (!r || r->m_reading)
            return;
        r->m_reading = true;
        ++r->m_events;
        // What a bridge asks of the event's object, the way a client follows up.
        QAccessibleInterface* iface = event->accessibleInterface();
        if (iface && event->child() >= 0)
            r->read(iface->child(event->child()));
        r->readDown(iface, 3);
        for (QAccessibleInterface* up = iface ? iface->parent() : nullptr; up; up = up->parent()) {
            r->read(up);
            r->read(up->focusChild());
            if (++r->m_depthGuard > 200)
                break;
        }
        r->m_depthGuard = 0;
        r->m_reading = false;
    }

    void read(QAccessibleInterface* iface)
    {
        if (!iface || !iface->isValid())
            return;
        ++m_reads;
        m_sink += iface->text(QAccessible::Name).size() + iface->text(QAccessible::Description).size();
        m_sink += int(iface->role());
        const QAccessible::State state = iface->state();
        m_sink += state.focused ? 1 : 0;
        const QRect rect = iface->rect();
        m_sink += rect.width();
        m_sink += iface->window() ? 1 : 0;
        if (QAccessibleInterface* parent = iface->parent())
            m_sink += parent->indexOfChild(iface);
    }

    void readDown(QAccessibleInterface* iface, int depth)
    {
        if (!iface || !iface->isValid())
            return;
        read(iface);
        read(iface->focusChild());
        if (depth <= 0)
            return;
        const int n = iface->childCount();
        for (int i = 0; i < n && i < 400; ++i)
            readDown(iface->child(i), depth - 1);
        // A client asks by the count it read the last time, which a part
        // that hid since has made too large, and the bridge passes the index
        // on unchecked.
        const QAccessible::Id id = QAccessible::uniqueId(iface);
        const int before = m_counts.value(id, 0);
        m_counts.insert(id, n);
        for (int i = n; i <= std::min(std::max(before, n), n + 4); ++i) {
            litterTheHeap();
            read(iface->child(i));
        }
    }

    QHash<QAccessible::Id, int> m_counts;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_reading = false;
    int m_events = 0;
    int m_reads = 0;
    int m_depthGuard = 0;
    qint64 m_sink = 0;
};

// A screen reader that stays running, in the process: accessibility is on,
// and every event Qt hands the platform's bridge (the widgets' own and the
// views') is logged with what the event's object answers at that moment, as
// a reader asks right after it hears the event. A reader that missed an
// event keeps the text it read before: the name an event brought with it (a
// name change, and a drop-down's value change, which Qt's AT-SPI bridge
// sends with the box's name) is the name it says when the object takes the
// focus.
class Listener {
public:
    struct Heard {
        QAccessible::Event type;
        QObject* object = nullptr;
        QString name;
        QString value;
        QString description;
        QString text; // what a text event inserts, or the whole text of a text object
        QVariant number; // the value interface's current value, where there is one
        // Whether the event's widget was on screen and had the keys when it
        // was heard (a window, a popup or a non-widget object: both true).
        bool shown = true;
        bool hadKeys = true;
    };

    Listener()
    {
        self() = this;
        if (QGuiApplicationPrivate::platform_integration) {
            if (QPlatformAccessibility* a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(true);
        }
        m_previous = QAccessible::installUpdateHandler(&Listener::heard);
    }
    ~Listener()
    {
        QAccessible::installUpdateHandler(m_previous);
        if (QGuiApplicationPrivate::platform_integration) {
            if (QPlatformAccessibility* a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(false);
        }
        self() = nullptr;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const QList<Heard>& heard() const { return m_heard; }
    void clear() { m_heard.clear(); }
    // The last event of `type` on `object`, if one came.
    std::optional<Heard> last(QAccessible::Event type, const QObject* object) const
    {
        for (auto it = m_heard.crbegin(); it != m_heard.crend(); ++it) {
            if (it->type == type && it->object == object)
                return *it;
        }
        return std::nullopt;
    }

private:
    static Listener*& self()
    {
        static Listener* listener = nullptr;
        return listener;
    }

    static void heard(QAccessibleEvent* event)
    {
        Listener* l = self();
        if (!l)
            return;
        Heard h{event->type(), event->object()};
        if (auto* widget = qobject_cast<QWidget*>(event->object()); widget && !widget->isWindow()) {
            h.shown = widget->isVisible();
            h.hadKeys = widget->hasFocus();
        }
        // Qt's answer is already the event's child (a list's item), if it has one.
        QAccessibleInterface* iface = event->accessibleInterface();
        if (iface && iface->isValid()) {
            h.name = iface->text(QAccessible::Name);
            h.value = iface->text(QAccessible::Value);
            h.description = iface->text(QAccessible::Description);
            if (QAccessibleTextInterface* text = iface->textInterface())
                h.text = text->text(0, text->characterCount());
            if (QAccessibleValueInterface* value = iface->valueInterface())
                h.number = value->currentValue();
            const bool bringsName = event->type() == QAccessible::NameChanged
                                    || (event->type() == QAccessible::ValueChanged && iface->role() == QAccessible::ComboBox);
            if (bringsName && event->child() < 0)
                l->m_kept.insert(event->object(), {QPointer<QObject>(event->object()), h.name});
            const auto kept = l->m_kept.constFind(event->object());
            if (event->type() == QAccessible::Focus && event->child() < 0 && kept != l->m_kept.constEnd()
                && kept->first == event->object())
                h.name = kept->second;
        }
        switch (event->type()) {
        case QAccessible::TextInserted:
            h.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextUpdated:
            h.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            break;
        case QAccessible::ValueChanged:
            if (h.value.isEmpty())
                h.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
            break;
        default:
            break;
        }
        l->m_heard << h;
    }

    QList<Heard> m_heard;
    // The name a reader keeps for an object, while the object lives.
    QHash<QObject*, std::pair<QPointer<QObject>, QString>> m_kept;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// Whatever a reader heard from a part of `window` (or a popup of one) out
// of sight then and still: a hidden button told enabled is one more thing a reader counts as
// there. That a part hid is news, and so is the going of one deleted. A
// text field's own scroll bar, turned off for good, is no part a reader can
// reach: Qt moves it as the text changes.
inline QStringList heardFromHiddenParts(const AccessibilityTest::Listener& listener, const QWidget* window)
{
    QStringList found;
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (const Listener::Heard& h : listener.heard()) {
        if (h.shown || h.type == QAccessible::ObjectHide || h.type == QAccessible::ObjectDestroyed)
            continue;
        auto* part = static_cast<QWidget*>(nullptr);
        for (QWidget* w : widgets)
            part = w == h.object ? w : part;
        const auto* field = part && part->parentWidget()
                                ? qobject_cast<QAbstractScrollArea*>(part->parentWidget()->parentWidget())
                                : nullptr;
        if (qobject_cast<QScrollBar*>(part) && field && field->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
            && field->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        // Inside the window, or a popup of one of its parts (a button's menu).
        bool inside = false;
        for (const QWidget* w = part; w && !inside; w = w->parentWidget())
            inside = w == window;
        if (part && part != window && !part->isVisible() && inside)
            found << QStringLiteral("0x%1 %2 '%3' in %4")
                         .arg(int(h.type), 0, 16)
                         .arg(QString::fromLatin1(part->metaObject()->className()), h.name,
                              [part] {
                                  QStringList chain;
                                  for (QWidget* w = part->parentWidget(); w && chain.size() < 3; w = w->parentWidget())
                                      chain << QString::fromLatin1(w->metaObject()->className());
                                  return chain.join(QLatin1Char('/'));
                              }());
    }
    return found;
}

} // namespace AccessibilityTest
