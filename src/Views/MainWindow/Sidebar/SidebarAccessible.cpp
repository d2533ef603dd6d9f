/*
 * Presents the sidebar's rows to assistive technology as a tree. build() turns the view's flat
 * lines into nodes linked by index, and structure() keeps the result until linesChanged() drops
 * it. A row item holds its key and looks up its node again on each call, so node and line numbers
 * count for one build while keys carry identity from one build to the next. linesChanged()
 * compares the old structure with the new one and sends the creation, selection and focus events
 * that follow from the difference.
 */
#include "Views/MainWindow/Sidebar/SidebarAccessible.h"

#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

// Qt offers a factory the object's class name and then those of its base classes, so a null answer
// lets the search go on. The name test is also what the static_cast rests on.
QAccessibleInterface* sidebarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SidebarView") && object && object->isWidgetType())
        return new SidebarAccessible(static_cast<SidebarView*>(object));
    return nullptr;
}

} // namespace

// One row of the sidebar, found again by its key whenever asked.
class SidebarAccessible::Item : public KeyedItem {
public:
    Item(SidebarView* view, QString key)
        : KeyedItem(view, std::move(key))
    {
    }

    bool isValid() const override { return node().has_value(); }

    QAccessibleInterface* parent() const override
    {
        const std::optional<int> n = node();
        // node() has a value only if tree() was found, so the code after this test dereferences
        // tree() without another check.
        if (!n)
            return nullptr;
        const int parent = tree()->structure().nodes[*n].parent;
        return parent < 0 ? tree() : tree()->item(parent);
    }
    int childCount() const override
    {
        const std::optional<int> n = node();
        return n ? int(tree()->structure().nodes[*n].children.size()) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        const std::optional<int> n = node();
        if (!n)
            return nullptr;
        const std::vector<int>& children = tree()->structure().nodes[*n].children;
        return index >= 0 && index < int(children.size()) ? tree()->item(children[index]) : nullptr;
    }
    // Compares node numbers found through keys, not pointers. With children {3, 5}, the row of
    // node 5 gives 1; a row that sits elsewhere in the tree, or an interface without a key, gives
    // -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::optional<int> n = node();
        const std::optional<QString> other = n ? tree()->keyOf(child) : std::nullopt;
        if (!other)
            return -1;
        const std::optional<int> c = tree()->nodeOf(*other);
        const std::vector<int>& children = tree()->structure().nodes[*n].children;
        const auto it = c ? std::find(children.begin(), children.end(), *c) : children.end();
        return it == children.end() ? -1 : int(it - children.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const std::optional<int> n = node();
        return n ? tree()->childAtPoint(*n, x, y) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        const std::optional<int> l = line();
        if (!l)
            return {};
        if (type == QAccessible::Name)
            return nameOf(sidebar(), *l);
        if (type == QAccessible::Description)
            return descriptionOf(sidebar(), *l);
        return {};
    }
    QRect rect() const override
    {
        const std::optional<int> l = line();
        return l ? screenRect(sidebar(), *l) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        const std::optional<int> l = line();
        if (!l)
            return invalidState();
        QAccessible::State s
            = rowState(isSelected(sidebar(), *l), tree()->focusedKey() == key(), isOnScreen(sidebar(), *l));
        // A row without a disclosure gets neither expanded nor collapsed, so a leaf is not read
        // out as a closed folder.
        if (hasDisclosure(sidebar(), *l)) {
            s.expandable = true;
            s.expanded = isExpanded(sidebar(), *l);
            s.collapsed = !s.expanded;
        }
        return s;
    }
    // The caller casts the void pointer straight back to QAccessibleActionInterface, so it has to
    // be the address of that base; a plain `this` may point at a different one.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // QAccessibleActionInterface: open it (a click), and unfold or fold it
    // (its disclosure) when it has one.
    QStringList actionNames() const override
    {
        const std::optional<int> l = line();
        if (!l)
            return {};
        if (hasDisclosure(sidebar(), *l))
            return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    // The disclosure is tested again here because the row may have lost it since actionNames()
    // offered the toggle. An unknown name does nothing.
    void doAction(const QString& name) override
    {
        const std::optional<int> l = line();
        if (!l)
            return;
        if (name == pressAction())
            activate(sidebar(), *l);
        else if (name == toggleAction() && hasDisclosure(sidebar(), *l))
            toggle(sidebar(), *l);
    }

private:
    SidebarView* sidebar() const { return static_cast<SidebarView*>(view()); }
    SidebarAccessible* tree() const
    {
        return view() ? dynamic_cast<SidebarAccessible*>(QAccessible::queryAccessibleInterface(view())) : nullptr;
    }
    std::optional<int> node() const
    {
        const SidebarAccessible* t = tree();
        return t ? t->nodeOf(key()) : std::nullopt;
    }
    std::optional<int> line() const
    {
        const std::optional<int> n = node();
        return n ? std::optional<int>(tree()->structure().nodes[*n].line) : std::nullopt;
    }
};

SidebarAccessible::SidebarAccessible(SidebarView* view)
    : ItemsAccessible(view, QAccessible::Tree)
{
}

void SidebarAccessible::install()
{
    Accessibility::installFactory(sidebarFactory);
}

SidebarView* SidebarAccessible::view() const
{
    return static_cast<SidebarView*>(widget());
}

SidebarAccessible* SidebarAccessible::existing(const SidebarView* view)
{
    return dynamic_cast<SidebarAccessible*>(ItemsAccessible::existing(view));
}

// ---- the structure ----

const SidebarAccessible::Structure& SidebarAccessible::structure() const
{
    if (!m_structure) {
        m_structure = build();
        // Has to follow the assignment, since forgetStale() reads m_structure directly.
        forgetStale();
    }
    return *m_structure;
}

SidebarAccessible::Structure SidebarAccessible::build() const
{
    const SidebarView* v = view();
    const QList<SidebarLine>& lines = v->m_lines.lines();
    Structure s;
    std::vector<int> open; // the nodes a deeper row may belong to, outermost first
    for (int i = 0; i < lines.size(); ++i) {
        const SidebarLine& l = lines[i];
        if (l.kind == SidebarLine::Kind::header || l.kind == SidebarLine::Kind::separator)
            continue;
        Node node;
        node.key = v->keyOf(i);
        node.line = i;
        node.depth = l.kind == SidebarLine::Kind::folder ? v->m_rows[l.index].depth : 0;
        // Drops open nodes that cannot hold this row, leaving its parent last. Folder depths 0, 1,
        // 2, 1 give the parents -1, 0, 1, 0: the fourth row removes nodes 2 and 1 and finds node
        // 0. Rows that are not folders have depth 0, so they empty the stack and become roots.
        while (!open.empty() && s.nodes[open.back()].depth >= node.depth)
            open.pop_back();
        node.parent = open.empty() ? -1 : open.back();
        // The size before the push is the position this node will take. The push itself comes last
        // because it moves the node's key away.
        const int index = int(s.nodes.size());
        if (node.parent < 0)
            s.roots.push_back(index);
        else
            s.nodes[node.parent].children.push_back(index);
        s.byKey.insert(node.key, index);
        if (!s.firstSelected && isSelected(v, i))
            s.firstSelected = index;
        s.nodes.push_back(std::move(node));
        open.push_back(index);
    }
    return s;
}

std::optional<int> SidebarAccessible::nodeOf(const QString& key) const
{
    const Structure& s = structure();
    const auto it = s.byKey.constFind(key);
    return it == s.byKey.constEnd() ? std::nullopt : std::optional<int>(*it);
}

QAccessibleInterface* SidebarAccessible::item(int node) const
{
    const Structure& s = structure();
    if (node < 0 || node >= int(s.nodes.size()))
        return nullptr;
    return itemOf(s.nodes[node].key);
}

ItemsAccessible::KeyedItem* SidebarAccessible::makeItem(const QString& key) const
{
    return new Item(view(), key);
}

void SidebarAccessible::forgetStale() const
{
    forgetItemsUnless([this](const QString& key) { return m_structure->byKey.contains(key); });
}

QStringList SidebarAccessible::selectedKeys() const
{
    QStringList keys;
    for (const Node& node : structure().nodes) {
        if (isSelected(view(), node.line))
            keys << node.key;
    }
    return keys;
}

// A key returned from here has a node in the current structure, and focusChild() and focusMoved()
// dereference nodeOf() on the strength of that. A keyboard key with no row in the tree falls back
// to the first selected row.
std::optional<QString> SidebarAccessible::focusedKey() const
{
    if (!view()->hasFocus())
        return std::nullopt;
    // The row the keys are on: the open place until the user moves.
    const QString key = view()->keyboardKey();
    if (!key.isEmpty() && nodeOf(key))
        return key;
    const Structure& s = structure();
    return s.firstSelected ? std::optional<QString>(s.nodes[*s.firstSelected].key) : std::nullopt;
}

// ---- the view's hooks ----

void SidebarAccessible::linesChanged(SidebarView* view)
{
    SidebarAccessible* self = existing(view);
    if (!self)
        return; // nothing has asked for the tree yet
    // Made again when next asked; at once while a reader listens, to tell it what changed.
    std::optional<Structure> before = std::move(self->m_structure);
    // A moved-from optional still holds a value, so without this reset structure() would take the
    // emptied structure for a finished one and never build.
    self->m_structure.reset();
    // Without a listener the build waits for the next query. m_reportedSelection stays as it was,
    // so a later call compares with what was last told.
    if (!Accessibility::isActive())
        return;
    const Structure& after = self->structure();
    // Lines and depths are left out of the comparison: a row that only shifts because a header
    // appeared above it causes no event here. The size test comes first since std::equal with
    // three iterators would otherwise read past the end of `after`.
    const bool reordered = !before || before->nodes.size() != after.nodes.size()
                           || !std::equal(before->nodes.begin(), before->nodes.end(), after.nodes.begin(),
                                          [](const Node& a, const Node& b) {
                                              return a.key == b.key && a.parent == b.parent;
                                          });
    if (reordered) {
        // The few rows that came (an unfolded folder's) are announced where
        // they sit; a reader rereads the tree's own rows when only some went,
        // or when many came (the first reading, a folder of thousands).
        std::vector<int> came;
        for (int node = 0; node < int(after.nodes.size()); ++node) {
            if (!before || !before->byKey.contains(after.nodes[node].key))
                came.push_back(node);
        }
        bool announced = false;
        if (came.size() <= size_t(Accessibility::kItemEvents)) {
            for (int node : came) {
                if (QAccessibleInterface* row = self->item(node)) {
                    QAccessibleEvent event(row, QAccessible::ObjectCreated);
                    Accessibility::send(event);
                    announced = true;
                }
            }
        }
        // Reached with nothing announced when `came` is empty, as after folding a folder, or
        // longer than the limit.
        if (!announced)
            Accessibility::childrenChanged(view);
    }
    const QStringList selected = self->selectedKeys();
    // The order of the keys counts in this test, so selected rows that merely swapped places get
    // in here, but neither loop then finds anything to send.
    if (selected != self->m_reportedSelection) {
        // With {A, B} reported and {B, C} selected, A gets a removal, C an addition and B nothing.
        // A row that has left the tree is passed over, having no item to send the event from.
        for (const QString& key : std::as_const(self->m_reportedSelection)) {
            const std::optional<int> node = self->nodeOf(key);
            if (node && !selected.contains(key)) {
                QAccessibleEvent event(self->item(*node), QAccessible::SelectionRemove);
                Accessibility::send(event);
            }
        }
        for (const QString& key : selected) {
            if (!self->m_reportedSelection.contains(key)) {
                QAccessibleEvent event(self->item(*self->nodeOf(key)), QAccessible::SelectionAdd);
                Accessibility::send(event);
            }
        }
        self->m_reportedSelection = selected;
    }
    focusMoved(view);
}

void SidebarAccessible::focusMoved(SidebarView* view)
{
    // Unlike existing() in linesChanged(), this query makes the interface if there is none yet.
    auto* self = dynamic_cast<SidebarAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!self)
        return;
    const std::optional<QString> key = self->focusedKey();
    // The dereferences of `key` below need reportFocus() to return false when there is no focused
    // row.
    if (!self->reportFocus(key))
        return;
    QAccessibleEvent event(self->item(*self->nodeOf(*key)), QAccessible::Focus);
    Accessibility::send(event);
}

void SidebarAccessible::focusEntered(SidebarView* view)
{
    if (auto* self = dynamic_cast<SidebarAccessible*>(QAccessible::queryAccessibleInterface(view)))
        self->forgetReportedFocus();
}

bool SidebarAccessible::focusLanded(SidebarView* view)
{
    auto* self = dynamic_cast<SidebarAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!self)
        return false;
    focusMoved(view);
    // Reads the stored report, not whether focusMoved() sent an event just now, so a row told
    // since focusEntered() also counts.
    return self->reportedFocus().has_value();
}

// ---- the tree ----

std::optional<QString> SidebarAccessible::defaultName() const
{
    return Localization::text("侧栏");
}

int SidebarAccessible::childCount() const
{
    return int(structure().roots.size());
}

QAccessibleInterface* SidebarAccessible::child(int index) const
{
    const std::vector<int>& roots = structure().roots;
    return index >= 0 && index < int(roots.size()) ? item(roots[index]) : nullptr;
}

// Searches the roots alone, so a nested row gives -1 here and is found through its parent item
// instead.
int SidebarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const std::optional<QString> key = keyOf(child);
    if (!key)
        return -1;
    const std::optional<int> node = nodeOf(*key);
    const std::vector<int>& roots = structure().roots;
    const auto it = node ? std::find(roots.begin(), roots.end(), *node) : roots.end();
    return it == roots.end() ? -1 : int(it - roots.begin());
}

QAccessibleInterface* SidebarAccessible::childAt(int x, int y) const
{
    return childAtPoint(-1, x, y);
}

// Answers one level at a time, as childAt() must return a direct child. For nodes 0 > 1 > 2 and a
// point on node 2, parent -1 climbs to node 0, parent 0 stops at node 1, and parent 2 climbs past
// the root and gives null.
QAccessibleInterface* SidebarAccessible::childAtPoint(int parent, int x, int y) const
{
    const SidebarView* v = view();
    const QPoint point = v->viewport()->mapFromGlobal(QPoint(x, y));
    if (!v->viewport()->rect().contains(point))
        return nullptr;
    const int line = v->lineAtViewport(point);
    if (line < 0)
        return nullptr;
    // A header or separator can lie under the point, but build() made no node for it.
    const std::optional<int> found = nodeOf(v->keyOf(line));
    if (!found)
        return nullptr;
    // The row itself, or the child of `parent` it lies under.
    const Structure& s = structure();
    int node = *found;
    while (node >= 0 && s.nodes[node].parent != parent)
        node = s.nodes[node].parent;
    return node >= 0 ? item(node) : nullptr;
}

QAccessibleInterface* SidebarAccessible::focusChild() const
{
    const std::optional<QString> key = focusedKey();
    return key ? item(*nodeOf(*key)) : nullptr;
}

// ---- what the items read of the view ----

QString SidebarAccessible::nameOf(const SidebarView* view, int line)
{
    const SidebarLine& l = view->m_lines.lines()[line];
    switch (l.kind) {
    case SidebarLine::Kind::folder:
        return DisplayName::oneLine(view->m_rows[l.index].name);
    case SidebarLine::Kind::album:
        return DisplayName::oneLine(view->m_albums[l.index].name);
    case SidebarLine::Kind::newAlbum:
        return Localization::text("新建相册…");
    case SidebarLine::Kind::thisPC:
        return Localization::text("此电脑");
    default:
        return l.title;
    }
}

QString SidebarAccessible::descriptionOf(const SidebarView* view, int line)
{
    // A folder's tooltip is its path: where the row leads.
    const SidebarLine& l = view->m_lines.lines()[line];
    return l.kind == SidebarLine::Kind::folder ? view->m_rows[l.index].path : QString();
}

bool SidebarAccessible::isSelected(const SidebarView* view, int line)
{
    return view->isSelectedLine(line);
}

bool SidebarAccessible::hasDisclosure(const SidebarView* view, int line)
{
    return view->hasDisclosure(line);
}

bool SidebarAccessible::isExpanded(const SidebarView* view, int line)
{
    return view->isExpandedLine(line);
}

QRect SidebarAccessible::screenRect(const SidebarView* view, int line)
{
    // Rounds outwards so that the whole row is covered: a top of 10.5 with a height of 20 becomes
    // 10 to 31, a height of 21. The result is not clipped to the viewport.
    const QRect r = view->rowRect(view->m_lines.lines()[line]).toAlignedRect();
    return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
}

bool SidebarAccessible::isOnScreen(const SidebarView* view, int line)
{
    // A row that is only partly scrolled into view counts as on screen.
    return view->rowRect(view->m_lines.lines()[line]).intersects(QRectF(view->viewport()->rect()));
}

void SidebarAccessible::activate(SidebarView* view, int line)
{
    view->activate(line);
}

void SidebarAccessible::toggle(SidebarView* view, int line)
{
    view->toggle(line);
}
