/*
 * Keeps the shown folders and files and turns selection, focus and keys into grid positions and
 * back. Positions number the folders first, then the files, so a file's position is its place in
 * the image list plus the folder count. `apply` takes in new lists and drops the caches that no
 * longer fit; lookups then refill them on demand. `selectedIndexes` reads the bindings into
 * positions, `writeBack` turns positions into the smallest change to the bindings, and both share
 * one remembered large selection. Commands, drags and activation are only decided here and
 * returned as values for the caller to carry out.
 */
#include "App/Browser/GridRules.h"

#include "App/Browser/GridLayout.h"
#include "Utilities/BackgroundRelease.h"

#include <algorithm>
#include <cstdlib>

// An unset member means no change, which differs from a set but empty one: that clears the
// selection.
void SelectionWrite::applyTo(GridBindings& bindings) const
{
    if (selection)
        bindings.selection = *selection;
    if (folderSelection)
        bindings.folderSelection = *folderSelection;
    if (focusedID)
        bindings.focusedID = *focusedID;
}

SelectionWrite SelectionWrite::focus(const QString& id)
{
    return {QSet<QString>{id}, QSet<QString>{}, std::optional<QString>(id)};
}

SelectionWrite SelectionWrite::folderOnly(const QString& folder)
{
    return {QSet<QString>{}, QSet<QString>{folder}, std::optional<QString>()};
}

GridRules::GridRules(double itemWidth) : m_itemWidth(GridLayout::clampedItemWidth(itemWidth)) {}

int GridRules::maxPixelSize() const
{
    // The pixel size depends on the tile width alone, so any viewport width does.
    return GridLayout(m_itemWidth, 0).maxPixelSize();
}

GridRules::Update GridRules::apply(QStringList folders, ImageRows images, double itemWidth)
{
    // Compared before the lists are moved in below, as the old contents are gone afterwards.
    const bool foldersChanged = folders != m_folders;
    // The same shared list (a selection or focus change) has nothing to
    // compare; read-only access elsewhere, so neither list detaches.
    const bool sameList = images.isSharedWith(m_images);
    bool idsChanged = images.size() != m_images.size();
    std::vector<int> changed;
    // Uses the new folder count, since the reported positions are those of the new list. With 3
    // folders, a new modification time on file 4 reports position 7.
    const int offset = int(folders.size());
    if (!sameList) {
        const ImageRows::Reader nextEntries = images.reader();
        const ImageRows::Reader lastEntries = m_images.reader();
        // Stops at the first differing path: the whole grid is then reported as changed, and
        // single positions no longer matter.
        for (qsizetype i = 0; !idsChanged && i < images.size(); ++i) {
            const ImageRecord& next = nextEntries[i];
            const ImageRecord& last = lastEntries[i];
            if (next.path != last.path)
                idsChanged = true;
            else if (next.modifiedAt != last.modifiedAt)
                changed.push_back(offset + int(i));
        }
    }

    if (foldersChanged) {
        m_folders = std::move(folders);
        m_folderIndex.clear();
        m_folderIndex.reserve(m_folders.size());
        // Backwards, so the first of repeated entries wins.
        for (qsizetype i = m_folders.size() - 1; i >= 0; --i)
            m_folderIndex.insert(m_folders[i], int(i));
    }
    m_images = std::move(images);
    // Built on the first lookup: a search that narrows a large list would
    // otherwise hash every shown path on each keystroke.
    if (idsChanged)
        m_fileIndex.reset();
    // The file index holds places without the folder offset and so survives a change of folders
    // alone. The remembered positions include the offset, so either change makes them wrong.
    if (idsChanged || foldersChanged)
        forget();

    const double width = GridLayout::clampedItemWidth(itemWidth);
    const bool widthChanged = width != m_itemWidth;
    m_itemWidth = width;
    // A new width, folder list or file order affects the layout as a whole, so no single positions
    // are given. Otherwise only files with a new modification time are listed, possibly none.
    if (widthChanged || foldersChanged || idsChanged)
        return {true, {}};
    return {false, std::move(changed)};
}

// Const, yet it fills a cache, so two threads must not call it at the same time. The result has
// fewer entries than the list when a path repeats, which other methods use as their test for
// duplicates.
const QHash<QString, int>& GridRules::fileIndex() const
{
    if (!m_fileIndex) {
        QHash<QString, int> index;
        index.reserve(m_images.size());
        // Backwards, so the first of repeated paths wins.
        const ImageRows::Reader entries = m_images.reader();
        for (qsizetype i = m_images.size() - 1; i >= 0; --i)
            index.insert(entries[i].path, int(i));
        m_fileIndex = std::move(index);
    }
    return *m_fileIndex;
}

// Gives the positions in ascending order, which `writeBack` relies on. Three ways lead there,
// cheapest first: all files by counting, a remembered result for the same sets, and a lookup per
// selected path. Selected paths that are not shown yield no position.
std::vector<int> GridRules::selectedIndexes(const GridBindings& bindings, bool allFilesSelected) const
{
    std::vector<int> out;
    out.reserve(size_t(bindings.selection.size() + bindings.folderSelection.size()));
    // Every shown position of a selected folder, as the list may repeat one.
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (bindings.folderSelection.contains(m_folders[i]))
            out.push_back(int(i));
    }
    // 100,000 lookups after select all would cost more than a frame. A
    // repeated path shows selected only at its first position, so that list
    // takes the lookups.
    const qsizetype files = m_images.size();
    // `allFilesSelected` is the caller's word; only the sizes are checked here, not the paths.
    if (allFilesSelected && bindings.selection.size() == files && fileIndex().size() == files) {
        const int offset = int(m_folders.size());
        for (int i = 0; i < int(files); ++i)
            out.push_back(offset + i);
        remember(bindings.selection, bindings.folderSelection, out); // for a click that deselects one
        return out;
    }
    // The remembered list covers the folders too, so it replaces what `out` has gathered so far.
    if (const std::vector<int>* known = remembered(bindings))
        return *known;
    for (const QString& id : bindings.selection) {
        if (const std::optional<int> index = indexOfFile(id))
            out.push_back(*index);
    }
    // A set is walked in no particular order. The folder positions already added are lower than
    // any file's and stay in front.
    std::sort(out.begin(), out.end());
    // Only large sets: a small one is looked up faster than it is kept.
    if (bindings.selection.size() >= kRememberFrom)
        remember(bindings.selection, bindings.folderSelection, out);
    return out;
}

namespace {

// The same shared data, not equal contents: comparing two large sets item
// by item would cost what the lookups do.
bool sameData(const QSet<QString>& a, const QSet<QString>& b)
{
    // Iterators of two sets are equal only when both share one table. The remembered copy holds
    // its own reference, so changing the bound set detaches it and the match fails. Equal sets
    // with separate tables also fail, which costs only the lookups.
    return a.size() == b.size() && (a.isEmpty() || a.constBegin() == b.constBegin());
}

} // namespace

void GridRules::remember(const QSet<QString>& selection, const QSet<QString>& folders, std::vector<int> indexes) const
{
    // Every id shown once: then the indexes say the sets exactly, and a
    // write-back may change them cell by cell.
    const bool exact = m_fileIndex && m_fileIndex->size() == m_images.size()
                       && m_folderIndex.size() == m_folders.size()
                       && qsizetype(indexes.size()) == selection.size() + folders.size();
    // One selected path that is not shown leaves the positions one short of the sets, and a
    // repeated path breaks the match between cells and ids. Either way the older result is dropped
    // as well.
    if (!exact) {
        forget();
        return;
    }
    forget();
    m_resolved = Resolved{selection, folders, std::move(indexes)};
}

void GridRules::forget() const
{
    // It may hold the last reference to 100,000 names.
    if (m_resolved)
        BackgroundRelease::release(std::move(m_resolved->selection));
    m_resolved.reset();
}

// The pointer holds until the next `remember` or `forget`, so callers copy the list or finish with
// it first.
const std::vector<int>* GridRules::remembered(const GridBindings& bindings) const
{
    if (m_resolved && sameData(m_resolved->selection, bindings.selection)
        && sameData(m_resolved->folders, bindings.folderSelection))
        return &m_resolved->indexes;
    return nullptr;
}

// Asks for a scroll once per change of focus, so a refresh does not pull the view back. Focus on
// a, a again, none, then a gives a scroll, nothing, nothing, and a scroll.
std::optional<int> GridRules::focusScroll(const std::optional<QString>& focusedID)
{
    if (!focusedID) {
        m_lastScrolledFocusedID.reset();
        return std::nullopt;
    }
    if (focusedID == m_lastScrolledFocusedID)
        return std::nullopt;
    const std::optional<int> index = indexOfFile(*focusedID);
    // Noted only when found: a focused file that is not shown yet is tried again on the next call
    // and scrolled to once it appears.
    if (index)
        m_lastScrolledFocusedID = focusedID;
    return index;
}

std::optional<QString> GridRules::folderAt(int index) const
{
    if (!isFolder(index))
        return std::nullopt;
    return m_folders[index];
}

const ImageRecord* GridRules::fileAt(int index) const
{
    // With 3 folders, position 5 is file 2 and position 1 gives -2, hence null. The pointer leads
    // into the current list and must not outlive the next `apply`.
    const qsizetype k = qsizetype(index) - m_folders.size();
    if (index < 0 || k < 0 || k >= m_images.size())
        return nullptr;
    return &m_images[k];
}

std::optional<int> GridRules::indexOfFile(const QString& id) const
{
    const QHash<QString, int>& files = fileIndex();
    const auto it = files.constFind(id);
    if (it == files.constEnd())
        return std::nullopt;
    return int(m_folders.size()) + *it;
}

std::optional<int> GridRules::indexOfFolder(const QString& folder) const
{
    const auto it = m_folderIndex.constFind(folder);
    if (it == m_folderIndex.constEnd())
        return std::nullopt;
    return *it;
}

// The files a command acts on. The focused file stands in only when nothing at all is selected;
// with folders selected the result is empty, so a file command does not fall on a file the user
// did not pick.
QSet<QString> GridRules::currentSelection(const GridBindings& bindings)
{
    if (!bindings.selection.isEmpty())
        return bindings.selection;
    if (bindings.folderSelection.isEmpty() && bindings.focusedID)
        return {*bindings.focusedID};
    return {};
}

std::optional<int> GridRules::keyboardCursor(const GridBindings& bindings) const
{
    // A lone selected folder is the cursor only while it is shown; otherwise the focused file is
    // tried. Several selected folders give no single place, so they are passed over too.
    if (bindings.selection.isEmpty() && bindings.folderSelection.size() == 1) {
        if (const std::optional<int> index = indexOfFolder(*bindings.folderSelection.cbegin()))
            return index;
    }
    if (bindings.focusedID)
        return indexOfFile(*bindings.focusedID);
    return std::nullopt;
}

std::optional<SelectionWrite> GridRules::selectSingle(int index) const
{
    if (const std::optional<QString> folder = folderAt(index))
        return SelectionWrite::folderOnly(*folder);
    if (const ImageRecord* record = fileAt(index))
        return SelectionWrite::focus(record->path);
    return std::nullopt;
}

std::optional<int> GridRules::navigationTarget(const GridBindings& bindings, int delta) const
{
    const int n = count();
    if (n == 0)
        return std::nullopt;
    const std::optional<int> cursor = keyboardCursor(bindings);
    if (!cursor)
        return 0;
    // Summed in 64 bits so a large delta cannot overflow. With 10 items, 8 plus a step of 6 stops
    // at 9; from 9 the same step changes nothing and returns no target.
    const int target = int(std::clamp(qint64(*cursor) + delta, qint64(0), qint64(n - 1)));
    if (target == *cursor)
        return std::nullopt;
    return target;
}

std::optional<int> GridRules::pageTarget(const GridBindings& bindings, int pages, int columns, int rowsPerPage) const
{
    const int n = count();
    if (n == 0 || pages == 0)
        return std::nullopt;
    const std::optional<int> cursor = keyboardCursor(bindings);
    if (!cursor)
        return 0;
    const qint64 row = std::max(1, columns);
    const qint64 step = row * std::max(1, rowsPerPage) * (pages < 0 ? -1 : 1);
    // Stepping back by whole rows keeps the column. With 20 items, 6 columns and 3 rows a page,
    // paging down from 4 tries 22 and settles on 16, again column 4.
    qint64 target = qint64(*cursor) + step;
    // Fewer rows that way than a page: as many as there are, else the end.
    while ((target < 0 || target > n - 1) && std::abs(target - *cursor) > row)
        target += pages < 0 ? row : -row;
    // Reached when not even one row fits that way: in the same grid, paging down from 15 tries 33,
    // 27 and 21, then takes the last item, 19.
    if (target < 0 || target > n - 1)
        target = pages < 0 ? 0 : n - 1;
    if (target == *cursor)
        return std::nullopt;
    return int(target);
}

std::optional<int> GridRules::jumpTarget(bool toEnd) const
{
    if (count() == 0)
        return std::nullopt;
    return toEnd ? count() - 1 : 0;
}

// `selected` must be ascending, as std::set_difference needs sorted input; `newlySelected` may
// come in any order. Only members that differ from the bindings are set in the result. Ids come
// from shown cells, so a bound id that is not shown drops out of the selection.
SelectionWrite GridRules::writeBack(const GridBindings& bindings, const std::vector<int>& selected,
                                    const std::vector<int>& newlySelected) const
{
    QSet<QString> folders;
    for (int index : selected) {
        if (const std::optional<QString> folder = folderAt(index))
            folders.insert(*folder);
    }
    QSet<QString> ids;
    // A large selection is mostly one shown before (the last remembered,
    // exact for this list): that set with the cells that differ, instead of
    // hashing every path again.
    const Resolved* base = m_resolved ? &*m_resolved : nullptr;
    std::vector<int> gone, added;
    // `apply` forgets the remembered set when positions change, so its indexes can be compared
    // with `selected` directly. Taking one cell out of 1,000 leaves one entry in `gone`, none in
    // `added`, and a single removal to do.
    if (base) {
        std::set_difference(base->indexes.begin(), base->indexes.end(), selected.begin(), selected.end(),
                            std::back_inserter(gone));
        std::set_difference(selected.begin(), selected.end(), base->indexes.begin(), base->indexes.end(),
                            std::back_inserter(added));
        // When more than half would have to change, patching saves little over building the set
        // anew.
        if (gone.size() + added.size() > selected.size() / 2)
            base = nullptr;
    }
    if (base) {
        // Shares the table until the first edit below. With no differing cell it stays shared, and
        // the comparison with the bindings is then quick.
        ids = base->selection;
        for (int index : gone) {
            if (const ImageRecord* record = fileAt(index))
                ids.remove(record->path);
        }
        for (int index : added) {
            if (const ImageRecord* record = fileAt(index))
                ids.insert(record->path);
        }
    } else {
        ids.reserve(qsizetype(selected.size()));
        for (int index : selected) {
            if (const ImageRecord* record = fileAt(index))
                ids.insert(record->path);
        }
    }
    // Shared data compares at once, and sets of other sizes too.
    const bool idsChanged = ids != bindings.selection;
    const bool foldersChanged = folders != bindings.folderSelection;
    SelectionWrite write;
    std::optional<QString> focus = bindings.focusedID;
    // Copies share one table, so the set handed out here and the one remembered below are the same
    // data, and the next `selectedIndexes` can recognise it. An unchanged set is remembered
    // through the bindings for the same reason.
    if (idsChanged)
        write.selection = ids;
    if (foldersChanged)
        write.folderSelection = folders;
    // The sets the grid holds once this is written.
    if (ids.size() >= kRememberFrom)
        remember(idsChanged ? ids : bindings.selection, foldersChanged ? folders : bindings.folderSelection, selected);
    if (ids.size() == 1)
        focus = *ids.cbegin();
    // Among new cells the highest file takes the focus, even over a lone selected file. Folders
    // number lower than files, so the highest is a folder only when all new cells are folders, and
    // then the focus stays as set above.
    if (!newlySelected.empty()) {
        const int highest = *std::max_element(newlySelected.begin(), newlySelected.end());
        if (const ImageRecord* record = fileAt(highest))
            focus = record->path;
    }
    if (focus != bindings.focusedID)
        write.focusedID = focus;
    return write;
}

GridRules::Activation GridRules::activateFocused(const GridBindings& bindings) const
{
    // A folder selected but not shown (the one just entered) is no cursor.
    if (bindings.selection.isEmpty() && bindings.folderSelection.size() == 1
        && indexOfFolder(*bindings.folderSelection.cbegin()))
        return OpenFolder{*bindings.folderSelection.cbegin()};
    std::optional<QString> id = bindings.focusedID;
    if (!id) {
        // Where the ring is drawn: the first file, else the first folder.
        if (m_images.isEmpty())
            return count() > 0 ? activateItem(0) : Activation{};
        id = m_images.first().path;
    }
    const QHash<QString, int>& files = fileIndex();
    const auto it = files.constFind(*id);
    if (it == files.constEnd())
        return {};
    // `*it` is a place in the image list, so the folder count is not added as `indexOfFile` does.
    // A focused file that is not shown ends above with an empty result and does not fall back to
    // the first file.
    return OpenFile{m_images[*it]};
}

GridRules::Activation GridRules::activateItem(int index) const
{
    if (const std::optional<QString> folder = folderAt(index))
        return OpenFolder{*folder};
    if (const ImageRecord* record = fileAt(index))
        return OpenFile{*record};
    return {};
}

std::optional<GridRules::Targets> GridRules::transferTargets(const GridBindings& bindings)
{
    // Unlike trash and rename, copy and cut take folders as well. The focused file joins only when
    // neither kind is selected.
    Targets targets{currentSelection(bindings), bindings.folderSelection};
    if (targets.ids.isEmpty() && targets.folders.isEmpty())
        return std::nullopt;
    return targets;
}

std::optional<QSet<QString>> GridRules::trashTargets(const GridBindings& bindings)
{
    QSet<QString> ids = currentSelection(bindings);
    // Selected folders are not included: with folders alone selected there is nothing to trash,
    // and in a mixed selection only the files go.
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

std::optional<QString> GridRules::renameTarget(const GridBindings& bindings)
{
    const QSet<QString> ids = currentSelection(bindings);
    // Rename needs one definite file, so a folder selected beside it rules it out as much as a
    // second file does.
    if (ids.size() != 1 || !bindings.folderSelection.isEmpty())
        return std::nullopt;
    return *ids.cbegin();
}

GridRules::CommandEffect GridRules::commandEffect(const BrowserKeyCommand& command, const GridBindings& bindings)
{
    using Kind = BrowserKeyCommand::Kind;
    // No default case, so a compiler can warn when a new kind is missing here. A command without a
    // target gives the empty effect.
    switch (command.kind) {
    case Kind::Trash:
        if (std::optional<QSet<QString>> ids = trashTargets(bindings))
            return Trash{std::move(*ids)};
        return {};
    case Kind::Rename:
        if (std::optional<QString> id = renameTarget(bindings))
            return Rename{std::move(*id)};
        return {};
    case Kind::Copy:
    case Kind::Cut:
        if (std::optional<Targets> targets = transferTargets(bindings))
            return Transfer{std::move(*targets), command.kind == Kind::Cut};
        return {};
    case Kind::SelectAll:
        return SelectAll{};
    case Kind::Paste:
        return Paste{};
    case Kind::TypeSelect:
        return TypeSelect{command.prefix};
    case Kind::Refresh:
    case Kind::Back:
    case Kind::Forward:
    case Kind::Up:
    case Kind::Properties:
    case Kind::Undo:
    case Kind::Redo:
        return PassOn{command};
    }
    return {};
}

// Dragging a selected item takes the whole selection, folders first, then files in grid order; an
// unselected one goes alone, and the selection is not touched. With positions 1, 3 and 5 selected,
// a drag from 5 carries all three, one from 4 only itself. A position beyond the items gives an
// empty list.
std::vector<GridRules::DragItem> GridRules::dragItems(const GridBindings& bindings, int index) const
{
    bool whole = false;
    if (const std::optional<QString> folder = folderAt(index)) {
        if (!bindings.folderSelection.contains(*folder))
            return {{*folder, index}};
        whole = true;
    } else if (const ImageRecord* record = fileAt(index)) {
        if (!bindings.selection.contains(record->path))
            return {{record->path, index}};
        whole = true;
    }
    std::vector<DragItem> out;
    if (!whole)
        return out;
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (bindings.folderSelection.contains(m_folders[i]))
            out.push_back({m_folders[i], int(i)});
    }
    // Passed without the folders, which were added above. A remembered result therefore matches
    // only if it held no folders; otherwise the paths are looked up.
    for (int index : selectedIndexes({bindings.selection, {}, {}})) {
        if (!isFolder(index))
            out.push_back({fileAt(index)->path, index});
    }
    return out;
}
