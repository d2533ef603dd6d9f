/*
 * Builds the accessibility tree for a bar whose crumbs have no widgets of their own. The factory
 * makes an AddressBarAccessible for a bar, and child() makes Crumb objects as they are asked for,
 * keeping their ids by path in m_crumbs. A Crumb stores its path, not its index, and looks itself
 * up in the bar at each call, so it turns invalid when its folder leaves the screen and valid
 * again if the folder returns while it is still registered.
 */
#include "Views/MainWindow/Header/AddressBarAccessible.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Header/AddressBarView.h"

#include <QLineEdit>
#include <QPointer>
#include <QWindow>

namespace {

QAccessibleInterface* addressBarFactory(const QString& className, QObject* object)
{
    // The class is matched by its name as text, so a rename has to be made here too. Returning
    // null for anything else leaves the object to other factories.
    if (className == QLatin1String("AddressBarView") && object && object->isWidgetType())
        return new AddressBarAccessible(static_cast<AddressBarView*>(object));
    return nullptr;
}

// The index of the crumb opening `path` among those the bar shows, -1 if none.
int shownIndex(const AddressBarView* bar, const QString& path)
{
    if (bar->isEditing())
        return -1;
    const QList<Breadcrumbs::Crumb>& crumbs = bar->crumbs();
    // Starts at the first crumb on screen, so a collapsed one counts as not shown. The result
    // still counts from the start of the full list: with two collapsed, the first one shown has
    // index 2.
    for (int i = bar->firstVisibleCrumb(); i < crumbs.size(); ++i) {
        if (crumbs[i].path == path)
            return i;
    }
    return -1;
}

} // namespace

// One crumb on screen: a button named by its folder.
class AddressBarAccessible::Crumb : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Crumb(AddressBarView* bar, QString path)
        : m_bar(bar)
        , m_path(std::move(path))
    {
    }

    const AddressBarView* bar() const { return m_bar.data(); }
    // A bar that is gone gives -1 just like a path no longer shown, so a caller that got 0 or more
    // may use m_bar.
    int index() const { return m_bar ? shownIndex(m_bar, m_path) : -1; }

    bool isValid() const override { return index() >= 0; }
    // With no QObject behind it, a crumb can't be found or cleaned up through one; it lives by the
    // id it is registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override
    {
        const int i = index();
        if (i < 0)
            return {};
        if (type == QAccessible::Name)
            return m_bar->crumbs()[i].name;
        if (type == QAccessible::Description)
            return m_path;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const int i = index();
        if (i < 0)
            return {};
        const QRect r = m_bar->crumbRect(i);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (index() < 0)
            s.invalid = true;
        else if (!m_bar->isVisible())
            s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // A reader may hold a crumb after the bar has moved on, so the index is looked up at the
        // press; a crumb no longer shown does nothing.
        if (name == pressAction() && index() >= 0)
            m_bar->openCrumb(index());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<AddressBarView> m_bar;
    QString m_path;
};

AddressBarAccessible::AddressBarAccessible(AddressBarView* bar)
    : QAccessibleWidget(bar, QAccessible::Grouping)
{
}

AddressBarAccessible::~AddressBarAccessible()
{
    // No QObject stands behind the crumbs to take them along when it is destroyed, so they are
    // removed by id here.
    for (QAccessible::Id id : std::as_const(m_crumbs))
        QAccessible::deleteAccessibleInterface(id);
}

void AddressBarAccessible::install()
{
    Accessibility::installFactory(addressBarFactory);
}

void AddressBarAccessible::changed(AddressBarView* bar)
{
    if (!Accessibility::isActive())
        return;
    // A bar out of sight (under the viewer, or in a look not shown) is told
    // as it shows, not at every folder opened meanwhile.
    WhenShown::apply(bar, QStringLiteral("crumbs"), [bar] {
        // Asked again because this may run much later, when the reader may have gone.
        if (!Accessibility::isActive())
            return;
        QAccessibleEvent name(bar, QAccessible::NameChanged);
        Accessibility::send(name);
        Accessibility::childrenChanged(bar);
    });
}

AddressBarView* AddressBarAccessible::bar() const
{
    return static_cast<AddressBarView*>(widget());
}

QString AddressBarAccessible::text(QAccessible::Text type) const
{
    // Named by what it shows: the folder's path, or the album.
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        // Crumbs are empty while an album is shown, so the title is the fallback. A name set on
        // the widget itself wins, through the base class.
        const QList<Breadcrumbs::Crumb>& crumbs = bar()->crumbs();
        return crumbs.isEmpty() ? bar()->albumTitle().value_or(QString()) : crumbs.last().path;
    }
    return QAccessibleWidget::text(type);
}

int AddressBarAccessible::childCount() const
{
    if (bar()->isEditing())
        return 1;
    // Only crumbs on screen count: five crumbs with the first two collapsed make three children.
    return int(bar()->crumbs().size()) - bar()->firstVisibleCrumb();
}

QAccessibleInterface* AddressBarAccessible::child(int index) const
{
    if (bar()->isEditing())
        return index == 0 ? QAccessible::queryAccessibleInterface(bar()->field()) : nullptr;
    const int crumb = bar()->firstVisibleCrumb() + index;
    if (index < 0 || crumb >= bar()->crumbs().size())
        return nullptr;
    const QString& path = bar()->crumbs()[crumb].path;
    // An id of 0 means the path isn't known yet. A known crumb is handed out again, so a reader
    // meets the same object for the same folder.
    if (const QAccessible::Id id = m_crumbs.value(path)) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
            return known;
    }
    // Crumbs of folders left behind go once a few have gathered.
    if (m_crumbs.size() >= 64) {
        for (auto it = m_crumbs.begin(); it != m_crumbs.end();) {
            // Crumbs still on screen are kept, as a reader may be on one of them.
            if (shownIndex(bar(), it.key()) < 0) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_crumbs.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto* made = new Crumb(bar(), path);
    // Registering hands the object to QAccessible, so it is later removed with
    // deleteAccessibleInterface() and never with a plain delete.
    m_crumbs.insert(path, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AddressBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (bar()->isEditing())
        return child && child->object() == bar()->field() ? 0 : -1;
    // Any interface may be passed in, so its type is tested first, then that it belongs to this
    // bar and is still shown.
    const auto* crumb = dynamic_cast<const Crumb*>(child);
    if (!crumb || crumb->bar() != bar() || crumb->index() < 0)
        return -1;
    return crumb->index() - bar()->firstVisibleCrumb();
}

QAccessibleInterface* AddressBarAccessible::childAt(int x, int y) const
{
    if (bar()->isEditing())
        return QAccessibleWidget::childAt(x, y);
    // The point comes in screen coordinates and crumbAt() wants the bar's own. Between crumbs
    // there is no child.
    const int crumb = bar()->crumbAt(bar()->mapFromGlobal(QPoint(x, y)));
    return crumb >= 0 ? child(crumb - bar()->firstVisibleCrumb()) : nullptr;
}
