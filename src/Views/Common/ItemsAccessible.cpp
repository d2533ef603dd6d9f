/*
 * Gives each row of a view a lasting accessible item, made on first request. A hash maps row keys
 * to the ids under which Qt's accessibility cache holds the items, and a static registry maps each
 * widget to its interface. Subclasses supply the items, drop those of vanished rows and ask
 * whether a focus change is news.
 */
#include "Views/Common/ItemsAccessible.h"

#include <QWidget>
#include <QWindow>

namespace {

QHash<const QWidget*, ItemsAccessible*>& registry()
{
    static QHash<const QWidget*, ItemsAccessible*> r;
    return r;
}

} // namespace

ItemsAccessible::KeyedItem::KeyedItem(QWidget* view, QString key)
    : m_view(view)
    , m_key(std::move(key))
{
}

QWindow* ItemsAccessible::KeyedItem::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessible::State ItemsAccessible::KeyedItem::invalidState()
{
    QAccessible::State s;
    s.invalid = true;
    return s;
}

QAccessible::State ItemsAccessible::KeyedItem::rowState(bool selected, bool focused, bool onScreen) const
{
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    s.selected = selected;
    s.focused = focused;
    // Needs a live view. A hidden view makes its rows invisible, whatever onScreen says.
    if (!m_view->isVisible())
        s.invisible = true;
    else if (!onScreen)
        s.offscreen = true;
    return s;
}

ItemsAccessible::ItemsAccessible(QWidget* view, QAccessible::Role role)
    : QAccessibleWidget(view, role)
{
    registry().insert(view, this);
}

ItemsAccessible::~ItemsAccessible()
{
    // Searched by value, so neither the widget pointer nor an entry another interface made for the
    // same widget matters.
    for (auto it = registry().begin(); it != registry().end();) {
        if (it.value() == this)
            it = registry().erase(it);
        else
            ++it;
    }
    for (QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

ItemsAccessible* ItemsAccessible::existing(const QWidget* view)
{
    return registry().value(view);
}

QString ItemsAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        if (std::optional<QString> name = defaultName())
            return *name;
    }
    return QAccessibleWidget::text(type);
}

std::optional<QString> ItemsAccessible::keyOf(const QAccessibleInterface* child) const
{
    // A null child or another view's item gives no key.
    const auto* item = dynamic_cast<const KeyedItem*>(child);
    if (!item || item->view() != widget())
        return std::nullopt;
    return item->key();
}

QAccessibleInterface* ItemsAccessible::itemOf(const QString& key) const
{
    // Registered ids are never 0, so 0 means the key has no item yet.
    if (const QAccessible::Id id = m_items.value(key))
        return QAccessible::accessibleInterface(id);
    KeyedItem* made = makeItem(key);
    // Registering hands the item to Qt's cache, which deletes it through its id.
    m_items.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// The predicate must not call itemOf(), which could insert into the hash during this loop.
void ItemsAccessible::forgetItemsUnless(const std::function<bool(const QString& key)>& isShown) const
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!isShown(it.key())) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

bool ItemsAccessible::reportFocus(const std::optional<QString>& key)
{
    // Reporting a, a, none, a returns true, false, false, true: losing the focus is recorded, so
    // regaining it counts as new.
    if (key == m_reportedFocus)
        return false;
    m_reportedFocus = key;
    return key.has_value();
}
