// The table's selection: read from Qt's selection model, kept as the ids
// it stands for and written back to the state.
#include "Views/MainWindow/Browser/BrowserTableView.h"

#include "App/Browser/SelectionRules.h"
#include "Utilities/BackgroundRelease.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/Common/WhenShown.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

namespace {

// More ids than this are found in one pass over the rows, fewer one by one.
constexpr qsizetype kLookupsPerPass = 8;
// Smaller selections are read again faster than the rows are checked for
// repeated ids.
constexpr qsizetype kUpdateFrom = 256;

} // namespace

QSet<QString> BrowserTableView::mergedSelection() const
{
    return SelectionRules::merged(m_inputs.selection, m_inputs.folderSelection);
}

QSet<QString> BrowserTableView::selectedIds() const
{
    QSet<QString> ids;
    if (!selectionModel())
        return ids;
    const QItemSelection selection = selectionModel()->selection();
    // Sized up front: growing to 100,000 ids rehashes them again and again.
    qsizetype rows = 0;
    for (const QItemSelectionRange& range : selection)
        rows += range.height();
    ids.reserve(rows);
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(m_rows->idAt(row));
    }
    return ids;
}

BrowserTableView::RowSpans BrowserTableView::selectedSpans() const
{
    RowSpans out;
    if (!selectionModel())
        return out;
    const int last = m_rows->columnCount() - 1;
    const QItemSelection selection = selectionModel()->selection();
    out.spans.reserve(selection.size());
    for (const QItemSelectionRange& range : selection) {
        if (range.left() != 0 || range.right() != last) {
            out.wholeRows = false;
            return out;
        }
        out.spans.append({range.top(), range.bottom()});
    }
    // Joined into disjoint spans, so that counting rows never counts one twice.
    std::sort(out.spans.begin(), out.spans.end());
    qsizetype kept = 0;
    for (const auto& span : std::as_const(out.spans)) {
        if (kept > 0 && span.first <= out.spans[kept - 1].second + 1)
            out.spans[kept - 1].second = std::max(out.spans[kept - 1].second, span.second);
        else
            out.spans[kept++] = span;
    }
    out.spans.resize(kept);
    for (const auto& [first, lastRow] : std::as_const(out.spans))
        out.count += lastRow - first + 1;
    return out;
}

void BrowserTableView::applySelection()
{
    // Compared with what was applied last, not read back from the selection
    // model: after select all that would be a set of 100,000 names.
    if (m_appliedKnown && m_inputs.selection == m_appliedFiles && m_inputs.folderSelection == m_appliedFolders)
        return;
    // Every image row after select all is one range: only the folders are
    // looked up by name.
    const bool allImages = m_inputs.allImagesSelected;
    const int firstImageRow = int(m_rows->folders().size());
    const QSet<QString> named = allImages ? m_inputs.folderSelection : mergedSelection();
    QList<int> rows;
    if (named.size() > kLookupsPerPass) {
        rows = m_rows->rowsOf(named);
    } else {
        for (const QString& id : named) {
            const int row = m_rows->rowOf(id);
            if (row >= 0)
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end());
    }
    QItemSelection selection;
    const int last = m_rows->columnCount() - 1;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        selection.select(m_rows->index(rows.at(i), 0), m_rows->index(rows.at(j), last));
        i = j + 1;
    }
    if (allImages && firstImageRow < m_rows->rowCount())
        selection.select(m_rows->index(firstImageRow, 0), m_rows->index(m_rows->rowCount() - 1, last));
    const QScopedValueRollback guard(m_applying, true);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The last holder of a large set frees it off the main thread.
    BackgroundRelease::release(std::exchange(m_appliedFiles, m_inputs.selection));
    m_appliedFolders = m_inputs.folderSelection;
    m_appliedKnown = true;
    // Fewer rows than ids: some wanted id is not shown (or a row repeats one,
    // or an id is in both selections).
    qsizetype selectedRows = rows.size();
    if (allImages && firstImageRow < m_rows->rowCount())
        selectedRows += m_rows->rowCount() - firstImageRow;
    m_appliedExact = selectedRows == m_appliedFiles.size() + m_appliedFolders.size();
    followSelection();
}

void BrowserTableView::followSelection()
{
    // The focused file while it is selected, else the first selected row.
    int row = -1;
    if (m_inputs.focusedID && m_inputs.selection.contains(*m_inputs.focusedID))
        row = m_rows->rowOf(*m_inputs.focusedID);
    if (row < 0) {
        // The first span: after select all, listing every selected row
        // would make 100,000 indexes.
        const RowSpans selected = selectedSpans();
        if (selected.wholeRows) {
            if (!selected.spans.isEmpty())
                row = selected.spans.constFirst().first;
        } else {
            for (const QModelIndex& index : selectionModel()->selectedRows()) {
                if (row < 0 || index.row() < row)
                    row = index.row();
            }
        }
    }
    if (row < 0 || currentIndex().row() == row)
        return;
    // Through the view, so a Shift+arrow extends from this row too; the
    // selection itself stays as it is (selectionCommand).
    const QScopedValueRollback moving(m_movingCurrent, true);
    setCurrentIndex(m_rows->index(row, 0));
}

QModelIndex BrowserTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a current row Qt starts every key at the first row; End and
    // Page Down still mean the end.
    if (!currentIndex().isValid() && m_rows->rowCount() > 0
        && (action == MoveEnd || action == MovePageDown))
        return m_rows->index(m_rows->rowCount() - 1, 0);
    // Rows are the items: Home and End go to the first and last row, with
    // or without Ctrl, never to a column.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // A jump by rows lands on the row's name (the first column), so Up and
    // Down after it go on reading names, not sizes.
    const bool byRows = action == MoveHome || action == MoveEnd || action == MovePageUp || action == MovePageDown;
    return byRows && to.isValid() ? m_rows->index(to.row(), 0) : to;
}

QItemSelectionModel::SelectionFlags BrowserTableView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const
{
    if (m_movingCurrent)
        return QItemSelectionModel::NoUpdate;
    // Ctrl+Home and Ctrl+End select the row they reach, as Home and End do
    // (Qt would move only the focus frame); Shift still extends.
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && (key->modifiers() & Qt::ControlModifier)) {
            const QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
            return QTableView::selectionCommand(index, &plain);
        }
    }
    return QTableView::selectionCommand(index, event);
}

void BrowserTableView::scrollToSingleSelection(QAbstractItemView::ScrollHint hint)
{
    std::optional<QString> id;
    if (m_inputs.selection.size() == 1)
        id = *m_inputs.selection.cbegin();
    else if (m_inputs.selection.isEmpty() && m_inputs.folderSelection.size() == 1)
        id = *m_inputs.folderSelection.cbegin();
    if (!id)
        return;
    const int row = m_rows->rowOf(*id);
    if (row >= 0)
        scrollTo(m_rows->index(row, 0), hint);
}

void BrowserTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    {
        // Out of sight (under the viewer), the table follows the files shown
        // without a word and tells its selection as it shows.
        std::optional<WhenShown::Quiet> quiet;
        if (!isVisible())
            quiet.emplace(this);
        QTableView::selectionChanged(selected, deselected);
    }
    if (m_applying)
        return;
    readSelection(selected, deselected);
}

void BrowserTableView::readSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Large selections are worked out from what is already known rather
    // than read row by row into a new set: a range over every row would be
    // 100,000 names hashed on each click.
    const RowSpans now = selectedSpans();
    const int folderRows = m_rows->folderCount();
    const qsizetype imageRows = m_rows->rowCount() - folderRows;
    qsizetype selectedImages = 0;
    for (const auto& [first, last] : std::as_const(now.spans))
        selectedImages += std::max(0, last - std::max(first, folderRows) + 1);
    const qsizetype unselected = imageRows - selectedImages;
    qsizetype changed = 0;
    for (const QItemSelectionRange& range : selected)
        changed += range.height();
    for (const QItemSelectionRange& range : deselected)
        changed += range.height();
    // Either way starts from something of the size of the list (the state's
    // set of the shown ids, or whether any row repeats an id): only worth it
    // when reading the selected rows would cost as much.
    const bool complementPays = unselected < now.count;
    const bool updatePays = m_appliedKnown && m_appliedExact && changed < now.count
                            && m_appliedFiles.size() + m_appliedFolders.size() >= kUpdateFrom;
    std::optional<QSet<QString>> all;
    bool unique = false;
    if (now.wholeRows && now.count >= kUpdateFrom && (complementPays || updatePays)) {
        if (m_callbacks.displayedIds)
            all = m_callbacks.displayedIds(m_rows->images());
        // A row that repeats an id leaves it selected when the other is not.
        unique = m_rows->rowsUnique(all ? &*all : nullptr);
    }

    // The cheapest of: the change applied to the known ids, every image less
    // the rows left out, every selected row read again.
    bool allImages = false;
    bool done = unique && updatePays && changed <= unselected && updateApplied(selected, deselected);
    if (!done && unique && all && complementPays) {
        QSet<QString> folders;
        int next = folderRows; // the first image row not yet seen
        for (const auto& [first, last] : std::as_const(now.spans)) {
            for (int row = first; row <= std::min(last, folderRows - 1); ++row)
                folders.insert(m_rows->idAt(row));
            for (int row = next; row < first; ++row)
                all->remove(m_rows->idAt(row));
            next = std::max(next, last + 1);
        }
        for (int row = next; row < m_rows->rowCount(); ++row)
            all->remove(m_rows->idAt(row));
        allImages = unselected == 0 && imageRows > 0;
        BackgroundRelease::release(std::exchange(m_appliedFiles, std::move(*all)));
        m_appliedFolders = std::move(folders);
        done = true;
    }
    if (!done && unique && updatePays)
        done = updateApplied(selected, deselected);
    if (!done)
        readAllRows();
    m_appliedKnown = true;
    m_appliedExact = true;
    writeSelection(allImages);
}

void BrowserTableView::readAllRows()
{
    const SelectionRules::Split split = SelectionRules::split(selectedIds(), m_rows->folders());
    BackgroundRelease::release(std::exchange(m_appliedFiles, split.files));
    m_appliedFolders = split.folders;
}

bool BrowserTableView::updateApplied(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Only with unique rows (asked by the caller), each folder row's id a
    // folder and each image row's a file.
    if (!m_appliedKnown || !m_appliedExact)
        return false;
    // A row deselected in some columns only is still selected.
    const int last = m_rows->columnCount() - 1;
    for (const QItemSelectionRange& range : deselected) {
        if (range.left() != 0 || range.right() != last)
            return false;
    }
    const int folderRows = m_rows->folderCount();
    auto setOf = [&](int row) -> QSet<QString>& { return row < folderRows ? m_appliedFolders : m_appliedFiles; };
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            setOf(row).remove(m_rows->idAt(row));
    }
    qsizetype added = 0;
    for (const QItemSelectionRange& range : selected)
        added += std::max(0, range.bottom() - std::max(range.top(), folderRows) + 1);
    m_appliedFiles.reserve(m_appliedFiles.size() + added);
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            setOf(row).insert(m_rows->idAt(row));
    }
    return true;
}

void BrowserTableView::writeSelection(bool allImages)
{
    if (m_appliedFolders != m_inputs.folderSelection) {
        m_inputs.folderSelection = m_appliedFolders;
        if (m_callbacks.setFolderSelection)
            m_callbacks.setFolderSelection(m_appliedFolders);
    }
    if (m_appliedFiles != m_inputs.selection) {
        m_inputs.selection = m_appliedFiles;
        // Until the state answers, so that applying again before then puts
        // back these rows, not every image row.
        m_inputs.allImagesSelected = allImages;
        if (allImages && m_callbacks.setAllImagesSelected)
            m_callbacks.setAllImagesSelected();
        else if (m_callbacks.setSelection)
            m_callbacks.setSelection(m_appliedFiles);
    }
}
