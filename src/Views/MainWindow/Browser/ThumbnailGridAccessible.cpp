/*
 * Presents the thumbnail grid to screen readers as a list that is also a table of one column,
 * where a row number and a child index are the same. Each item holds a key made from its path and
 * looks up its present index when asked, so it stays right when the list is reordered. The grid
 * reports changes of selection, focus and content through static hooks, which turn them into
 * accessibility events or put them off while the grid is hidden. The static helpers at the end do
 * the reading and changing of the grid's rules and selection for both the list and its items.
 */
#include "Views/MainWindow/Browser/ThumbnailGridAccessible.h"

#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace {

// The prefix keeps a folder and a file apart and tells indexOfKey which lookup to use: folder /a/b
// has the key "d:/a/b".
const QString kFolderKey = QStringLiteral("d:");
const QString kFileKey = QStringLiteral("f:");

// Qt offers each class name to the factories in turn; null leaves the object to another one. The
// cast rests on the name check before it.
QAccessibleInterface* gridAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ThumbnailGridView") && object && object->isWidgetType())
        return new ThumbnailGridAccessible(static_cast<ThumbnailGridView*>(object));
    return nullptr;
}

} // namespace

// One folder or file of the grid, found again by its key whenever asked.
class ThumbnailGridAccessible::Item : public KeyedItem, public QAccessibleTableCellInterface {
public:
    Item(ThumbnailGridView* grid, QString key)
        : KeyedItem(grid, std::move(key))
    {
    }

    ThumbnailGridView* grid() const { return static_cast<ThumbnailGridView*>(view()); }
    // Empty when the grid is gone or no longer lists the key. Methods that go on to read the grid
    // check this first, because grid() may be null.
    std::optional<int> index() const
    {
        ThumbnailGridView* g = grid();
        return g ? indexOfKey(g, key()) : std::nullopt;
    }
    // Where the item was last handed out by its position.
    void setShownAt(int index) const { m_shownAt = index; }

    // Still shown where it was handed out answers without the list's path
    // table: the bridge asks this of the item a list change is told by,
    // and that table is rebuilt for 20,000 paths after every change.
    bool isValid() const override
    {
        ThumbnailGridView* g = grid();
        // The remembered index is only a hint, so the key there must still match. If an item
        // handed out at 5 moves to 6, keyAt(5) gives another key and the full lookup below finds
        // it.
        if (g && m_shownAt >= 0 && m_shownAt < count(g) && keyAt(g, m_shownAt) == key())
            return true;
        return index().has_value();
    }
    QAccessibleInterface* parent() const override
    {
        return grid() ? QAccessible::queryAccessibleInterface(grid()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        const std::optional<int> i = index();
        if (!i)
            return {};
        if (type == QAccessible::Name)
            return nameAt(grid(), *i);
        if (type == QAccessible::Description && isFolderAt(grid(), *i))
            return Localization::text("文件夹");
        return {};
    }
    QRect rect() const override
    {
        const std::optional<int> i = index();
        return i ? screenRect(grid(), *i) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        const std::optional<int> i = index();
        if (!i)
            return invalidState();
        // Here i holds a value, so a grid without focus, whose focusedIndex is empty, compares
        // unequal and the item reads as not focused.
        return rowState(isSelectedAt(grid(), *i), focusedIndex(grid()) == i, isOnScreen(grid(), *i));
    }
    // The caller reads the void pointer as the interface it asked for. With several base classes
    // each has its own address, so the cast to the exact type must stay.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        const std::optional<int> i = index();
        return i && isSelectedAt(grid(), *i);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    // An item that has left the list answers -1.
    int rowIndex() const override { return index().value_or(-1); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface: open it (a double-click), make it the
    // selected and focused item (a click), flip its selection (Ctrl+click).
    QStringList actionNames() const override { return {pressAction(), setFocusAction(), toggleAction()}; }
    void doAction(const QString& name) override
    {
        // Looked up at the moment of the action, so a reader holding an item from before a reorder
        // still acts on the same file or folder. An unknown action name does nothing.
        const std::optional<int> i = index();
        if (!i)
            return;
        if (name == pressAction())
            activate(grid(), *i);
        else if (name == setFocusAction())
            focusItem(grid(), *i);
        else if (name == toggleAction())
            toggle(grid(), *i);
    }

private:
    // Set when item() hands this out, -1 until then. It may be out of date, so nothing but isValid
    // uses it, and only after comparing keys.
    mutable int m_shownAt = -1;
};

ThumbnailGridAccessible::ThumbnailGridAccessible(ThumbnailGridView* grid)
    : ItemsAccessible(grid, QAccessible::List)
{
}

void ThumbnailGridAccessible::install()
{
    Accessibility::installFactory(gridAccessibleFactory);
}

ThumbnailGridView* ThumbnailGridAccessible::grid() const
{
    return static_cast<ThumbnailGridView*>(widget());
}

// The hooks that use this test for null and then skip their bookkeeping, whereas
// queryAccessibleInterface in the focus hooks makes the interface if there is none.
ThumbnailGridAccessible* ThumbnailGridAccessible::existing(const ThumbnailGridView* grid)
{
    return dynamic_cast<ThumbnailGridAccessible*>(ItemsAccessible::existing(grid));
}

// ---- the grid's hooks ----

void ThumbnailGridAccessible::selectionChanged(ThumbnailGridView* grid, const std::vector<int>& selected,
                                               const std::vector<int>& deselected)
{
    if (selected.empty() && deselected.empty())
        return;
    // Out of sight (the viewer covers it and steps through the files), the
    // grid follows without a word; it tells the change as it shows.
    if (!grid->isVisible()) {
        // Only a flag is kept, not the indexes: they could be out of date by the time shown()
        // tells the change.
        if (ThumbnailGridAccessible* self = existing(grid))
            self->m_selectionUntold = true;
        return;
    }
    // Select all, a band: one event for the whole list, a reader asks again.
    if (selected.size() + deselected.size() > size_t(Accessibility::kItemEvents)) {
        QAccessibleEvent event(grid, QAccessible::SelectionWithin);
        Accessibility::send(event);
        return;
    }
    auto sendFor = [grid](const std::vector<int>& indexes, QAccessible::Event type) {
        for (int index : indexes) {
            QAccessibleEvent event(grid, type);
            event.setChild(index);
            Accessibility::send(event);
        }
    };
    // Removals go out before additions: moving the selection from item 3 to item 7 sends a remove
    // for 3, then an add for 7.
    sendFor(deselected, QAccessible::SelectionRemove);
    sendFor(selected, QAccessible::SelectionAdd);
}

// Both lists must be sorted ascending, as set_difference requires. Before {1, 2, 5} and after {2,
// 5, 8} give added {8} and removed {1}; equal lists give two empty ones, and nothing is sent.
void ThumbnailGridAccessible::selectionReplaced(ThumbnailGridView* grid, const std::vector<int>& before,
                                                const std::vector<int>& after)
{
    std::vector<int> added;
    std::vector<int> removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    selectionChanged(grid, added, removed);
}

bool ThumbnailGridAccessible::focusLanded(ThumbnailGridView* grid)
{
    auto* self = dynamic_cast<ThumbnailGridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    if (!self || !focusedIndex(grid))
        return false;
    // Forgetting comes first, so that focusMoved tells the item again even if it was the last one
    // told before the focus went elsewhere. False means there was no item to tell.
    self->forgetReportedFocus();
    focusMoved(grid);
    return true;
}

void ThumbnailGridAccessible::focusMoved(ThumbnailGridView* grid)
{
    auto* self = dynamic_cast<ThumbnailGridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    if (!self)
        return;
    const std::optional<int> index = focusedIndex(grid);
    // The focus is remembered by key, because an index may stand for another item after the list
    // changes.
    const std::optional<QString> key = index ? std::optional<QString>(keyAt(grid, *index)) : std::nullopt;
    if (!self->reportFocus(key))
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    // The index is read without a check here, so this relies on reportFocus returning false for an
    // empty key.
    event.setChild(*index);
    Accessibility::send(event);
}

void ThumbnailGridAccessible::shown(ThumbnailGridView* grid)
{
    ThumbnailGridAccessible* self = existing(grid);
    if (!self || !self->m_selectionUntold)
        return;
    // Cleared before the activity check, so a change that happened with no reader listening is
    // dropped instead of being told at some later show.
    self->m_selectionUntold = false;
    if (!Accessibility::isActive())
        return;
    // One event for the whole list, as for a select-all: a reader asks again.
    QAccessibleEvent event(grid, QAccessible::SelectionWithin);
    Accessibility::send(event);
}

void ThumbnailGridAccessible::listChanged(ThumbnailGridView* grid)
{
    // Done even with no reader active, as items made earlier would otherwise stay behind for paths
    // no longer listed.
    if (ThumbnailGridAccessible* self = existing(grid))
        self->forgetStale();
    if (!Accessibility::isActive())
        return;
    // Another list: told as one change of the whole, never item by item (a
    // folder of 20,000 would queue 20,000 events at a reader). In-process
    // clients drop what they read before; over AT-SPI the "children changed"
    // of the current item carries the new count. Out of sight (under the
    // viewer, a copy saved meanwhile), the list is told once as it shows.
    QPointer<ThumbnailGridView> guard(grid);
    // The call may run much later, so the grid is held by a guarded pointer, and both its life and
    // the reader's activity are checked again inside.
    WhenShown::apply(grid, QStringLiteral("list"), [guard] {
        if (!guard || !Accessibility::isActive())
            return;
        QAccessibleTableModelChangeEvent event(guard.data(), QAccessibleTableModelChangeEvent::ModelReset);
        Accessibility::send(event);
        Accessibility::childrenChanged(guard.data());
    });
}

void ThumbnailGridAccessible::forgetStale()
{
    // Items whose key is still listed are kept, so a reader's hold on them outlasts a reorder. If
    // the last told focus has left the list it is forgotten too, so the same item is told afresh
    // should it return.
    forgetItemsUnless([this](const QString& key) { return indexOfKey(grid(), key).has_value(); });
    if (reportedFocus() && !indexOfKey(grid(), *reportedFocus()))
        forgetReportedFocus();
}

// ---- the list ----

void* ThumbnailGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return ItemsAccessible::interface_cast(type);
}

QAccessible::State ThumbnailGridAccessible::state() const
{
    QAccessible::State s = ItemsAccessible::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

std::optional<QString> ThumbnailGridAccessible::defaultName() const
{
    const BrowserInputs& inputs = grid()->inputs();
    if (!inputs.placeName.isEmpty())
        return inputs.placeName;
    if (inputs.currentFolder)
        return DisplayName::of(*inputs.currentFolder);
    return std::nullopt;
}

int ThumbnailGridAccessible::childCount() const
{
    return count(grid());
}

// Children, cells, hit tests and the focused child all come through here, so the range check
// covers an old index from a reader after the list has shrunk, and the position is noted for
// isValid.
QAccessibleInterface* ThumbnailGridAccessible::item(int index) const
{
    if (index < 0 || index >= count(grid()))
        return nullptr;
    QAccessibleInterface* made = itemOf(keyAt(grid(), index));
    if (auto* item = dynamic_cast<Item*>(made))
        item->setShownAt(index);
    return made;
}

ItemsAccessible::KeyedItem* ThumbnailGridAccessible::makeItem(const QString& key) const
{
    return new Item(grid(), key);
}

QAccessibleInterface* ThumbnailGridAccessible::child(int index) const
{
    return item(index);
}

int ThumbnailGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Goes by the child's key, not its remembered position; -1 when the child has no key or its
    // key is no longer listed.
    const std::optional<QString> key = keyOf(child);
    return key ? indexOfKey(grid(), *key).value_or(-1) : -1;
}

QAccessibleInterface* ThumbnailGridAccessible::childAt(int x, int y) const
{
    QWidget* viewport = grid()->viewport();
    const QPoint point = viewport->mapFromGlobal(QPoint(x, y));
    // Readers ask in screen coordinates. A point outside the viewport is refused before the item
    // lookup, so items scrolled out of view are not hit.
    if (!viewport->rect().contains(point))
        return nullptr;
    const std::optional<int> index = grid()->indexAt(point);
    return index ? item(*index) : nullptr;
}

QAccessibleInterface* ThumbnailGridAccessible::focusChild() const
{
    const std::optional<int> index = focusedIndex(grid());
    return index ? item(*index) : nullptr;
}

// ---- the table ----

QAccessibleInterface* ThumbnailGridAccessible::cellAt(int row, int column) const
{
    return column == 0 ? item(row) : nullptr;
}

int ThumbnailGridAccessible::selectedCellCount() const
{
    return int(selectedRows().size());
}

QList<int> ThumbnailGridAccessible::selectedRows() const
{
    QList<int> rows;
    // Walks the whole list on each call, so the cost grows with the list and not the selection.
    // The rows come out ascending, and selectedCells and selectedCellCount build on them.
    for (int index = 0, n = count(grid()); index < n; ++index) {
        if (isSelectedAt(grid(), index))
            rows << index;
    }
    return rows;
}

QList<QAccessibleInterface*> ThumbnailGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows())
        cells << item(row);
    return cells;
}

bool ThumbnailGridAccessible::isRowSelected(int row) const
{
    return row >= 0 && row < count(grid()) && isSelectedAt(grid(), row);
}

bool ThumbnailGridAccessible::selectRow(int row)
{
    if (row < 0 || row >= count(grid()))
        return false;
    // The only operation used is a flip, so it is made only when the state differs; otherwise
    // selecting a selected row would clear it. An already selected row still counts as success.
    if (!isSelectedAt(grid(), row))
        toggle(grid(), row);
    return true;
}

bool ThumbnailGridAccessible::unselectRow(int row)
{
    if (row < 0 || row >= count(grid()))
        return false;
    if (isSelectedAt(grid(), row))
        toggle(grid(), row);
    return true;
}

void ThumbnailGridAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // The event's row range is not needed, because items are matched by key.
    forgetStale();
}

// ---- what the items read of the grid ----

int ThumbnailGridAccessible::count(const ThumbnailGridView* grid)
{
    return grid->m_rules.count();
}

// Folders and files share one run of indexes. An index that is neither gives an empty key, which
// indexOfKey finds nowhere.
QString ThumbnailGridAccessible::keyAt(const ThumbnailGridView* grid, int index)
{
    if (const std::optional<QString> folder = grid->m_rules.folderAt(index))
        return kFolderKey + *folder;
    if (const ImageRecord* record = grid->m_rules.fileAt(index))
        return kFileKey + record->path;
    return {};
}

std::optional<int> ThumbnailGridAccessible::indexOfKey(const ThumbnailGridView* grid, const QString& key)
{
    if (key.startsWith(kFolderKey))
        return grid->m_rules.indexOfFolder(key.mid(kFolderKey.size()));
    // The prefix is cut off before the lookup: "f:/p/a.jpg" is searched for as /p/a.jpg.
    if (key.startsWith(kFileKey))
        return grid->m_rules.indexOfFile(key.mid(kFileKey.size()));
    return std::nullopt;
}

QString ThumbnailGridAccessible::nameAt(const ThumbnailGridView* grid, int index)
{
    if (const std::optional<QString> folder = grid->m_rules.folderAt(index))
        return DisplayName::of(*folder);
    if (const ImageRecord* record = grid->m_rules.fileAt(index))
        return DisplayName::oneLine(record->filename);
    return {};
}

bool ThumbnailGridAccessible::isFolderAt(const ThumbnailGridView* grid, int index)
{
    return grid->m_rules.isFolder(index);
}

bool ThumbnailGridAccessible::isSelectedAt(const ThumbnailGridView* grid, int index)
{
    return grid->m_selection.contains(index);
}

std::optional<int> ThumbnailGridAccessible::focusedIndex(const ThumbnailGridView* grid)
{
    // The cursor can stand on an item while another widget has the keyboard; no item is then
    // reported as focused.
    if (!grid->hasFocus())
        return std::nullopt;
    return grid->m_rules.keyboardCursor(grid->bindings());
}

QRect ThumbnailGridAccessible::screenRect(const ThumbnailGridView* grid, int index)
{
    // The rectangle is in viewport coordinates and is not clipped. With the viewport's corner at
    // (200, 100) on screen, an item at (10, -30) is reported at (210, 70) in its full size.
    const QRect r = grid->visualRect(index);
    return QRect(grid->viewport()->mapToGlobal(r.topLeft()), r.size());
}

bool ThumbnailGridAccessible::isOnScreen(const ThumbnailGridView* grid, int index)
{
    // Any overlap counts, so a row cut by the edge is still on screen.
    return grid->visualRect(index).intersects(grid->viewport()->rect());
}

void ThumbnailGridAccessible::activate(ThumbnailGridView* grid, int index)
{
    grid->perform(grid->m_rules.activateItem(index));
}

void ThumbnailGridAccessible::focusItem(ThumbnailGridView* grid, int index)
{
    // The focus comes first: until the grid has it, focusedIndex is empty and the chosen item
    // would not read as focused.
    grid->setFocus(Qt::OtherFocusReason);
    grid->selectSingle(index);
    grid->scrollToItem(index);
}

void ThumbnailGridAccessible::toggle(ThumbnailGridView* grid, int index)
{
    // The selection's toggle returns the change, and writeChange carries it on through the grid.
    // The items' toggle action, selectRow and unselectRow all take this path.
    grid->writeChange(grid->m_selection.toggle(index));
}
