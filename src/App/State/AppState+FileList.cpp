#include "App/State/AppState.h"

#include "App/Browser/SelectionRules.h"
#include "Services/FolderScanner.h"
#include "Utilities/MimeTypes.h"
#include "Utilities/NameOrder.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Spaces and tabs only: a line break is text.
QString trimmedSearch(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Video compression targets: the known video extensions, or any extension
// the MIME database calls a video.
bool isVideo(const ImageRecord& r)
{
    const QString format = r.format.toLower();
    return FolderScanner::isVideoExtension(format) || MimeTypes::extensionIsVideo(format);
}

// The same content on disk, as far as a listing can tell. Sizes measured
// later and the rescan's own time do not make another version.
bool sameFileVersion(const ImageRecord& a, const ImageRecord& b)
{
    return a.path == b.path && a.fileSize == b.fileSize && a.modifiedAt == b.modifiedAt;
}

} // namespace

namespace {

// Whether `x` comes before `y` in increasing order of `key`, then of name
// (their collation keys); false for ties, which keep the listing's order.
bool increasingOrder(AppState::SortKey key, const ImageRecord& x, const QByteArray& xName, const ImageRecord& y,
                     const QByteArray& yName)
{
    switch (key) {
    case AppState::SortKey::Filename:
        break;
    case AppState::SortKey::ModifiedAt:
        if (x.modifiedAt != y.modifiedAt)
            return x.modifiedAt < y.modifiedAt;
        break;
    case AppState::SortKey::CreatedAt: {
        const double cx = x.createdAt.value_or(0);
        const double cy = y.createdAt.value_or(0);
        if (cx != cy)
            return cx < cy;
        break;
    }
    case AppState::SortKey::FileSize:
        if (x.fileSize != y.fileSize)
            return x.fileSize < y.fileSize;
        break;
    case AppState::SortKey::Format:
        if (x.format != y.format)
            return x.format < y.format;
        break;
    }
    return xName < yName;
}

QByteArray nameKey(const ImageRecord& r)
{
    return NameOrder::cachedSortKeys({&r.filename}).front();
}

} // namespace

void AppState::sortAllImages()
{
    // Entries are storage rows in listing order, so the stable sort keeps
    // that order for ties.
    struct Entry {
        qsizetype row;
        QByteArray name;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(m_images.size()));
    std::vector<const QString*> names;
    names.reserve(size_t(m_images.size()));
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        entries.push_back({m_images.rowAt(i), QByteArray()});
        names.push_back(&m_images.at(i).filename);
    }
    std::vector<QByteArray> keys = NameOrder::cachedSortKeys(names);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].name = std::move(keys[i]);

    const SortKey key = m_sortKey;
    auto increasing = [this, key](const Entry& a, const Entry& b) {
        return increasingOrder(key, m_images.stored(a.row), a.name, m_images.stored(b.row), b.name);
    };
    if (m_sortAscending)
        std::stable_sort(entries.begin(), entries.end(), increasing);
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return increasing(b, a); });

    SortedRows sorted{m_sortKey, m_sortAscending, {}, {}, {}};
    sorted.rows.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries)
        sorted.rows.push_back(e.row);
    m_sortedRows = std::move(sorted);
}

void AppState::insertSortedRow(qsizetype row)
{
    if (!m_sortedRows)
        return; // sorted whole when next shown
    SortedRows& sorted = *m_sortedRows;
    const ImageRecord& record = m_images.stored(row);
    const QByteArray name = nameKey(record);
    // Its place in the listing decides ties, as in the sort of the whole;
    // the other rows' places are only looked up when a tie needs them.
    qsizetype listed = 0;
    while (listed < m_images.size() && m_images.rowAt(listed) != row)
        ++listed;
    std::optional<std::vector<qsizetype>> listingPlace;
    auto placeOf = [&](qsizetype other) {
        if (!listingPlace) {
            listingPlace.emplace(size_t(m_images.storedCount()), 0);
            for (qsizetype i = 0; i < m_images.size(); ++i)
                (*listingPlace)[size_t(m_images.rowAt(i))] = i;
        }
        return (*listingPlace)[size_t(other)];
    };
    const SortKey key = m_sortKey;
    const bool ascending = m_sortAscending;
    auto before = [&](const ImageRecord& a, const QByteArray& aName, const ImageRecord& b, const QByteArray& bName) {
        return ascending ? increasingOrder(key, a, aName, b, bName) : increasingOrder(key, b, bName, a, aName);
    };
    // Rows in sorted order, so those that come first form a prefix.
    auto precedes = [&](qsizetype other) {
        const ImageRecord& o = m_images.stored(other);
        const QByteArray oName = nameKey(o);
        if (before(o, oName, record, name))
            return true;
        return !before(record, name, o, oName) && placeOf(other) < listed;
    };
    auto insert = [&](QList<qsizetype>& rows) {
        const auto at = std::partition_point(rows.cbegin(), rows.cend(), precedes);
        rows.insert(at - rows.cbegin(), row);
    };
    insert(sorted.rows);
    // The last search's result gains it where the needle finds it.
    if (!sorted.lastNeedle.isEmpty() && record.filename.toCaseFolded().contains(sorted.lastNeedle))
        insert(sorted.lastPicked);
}

void AppState::applyFilterAndSort()
{
    const QString needle = trimmedSearch(m_searchText).toCaseFolded();

    // The whole list is sorted once per listing or sort change; a search
    // only picks from it, and the picked rows keep the sorted order (the
    // sort is stable, so ties keep the listing's order either way).
    if (!m_sortedRows || m_sortedRows->key != m_sortKey || m_sortedRows->ascending != m_sortAscending)
        sortAllImages();
    SortedRows& sorted = *m_sortedRows;

    // The shown list is rows into m_images: a keystroke copies row numbers,
    // never records, and frees none.
    QList<qsizetype> picked;
    if (needle.isEmpty()) {
        picked = sorted.rows;
        sorted.lastNeedle.clear();
        sorted.lastPicked.clear();
    } else {
        if (m_foldedNames.size() != size_t(m_images.storedCount())) {
            m_foldedNames.clear();
            m_foldedNames.reserve(size_t(m_images.storedCount()));
            for (qsizetype row = 0; row < m_images.storedCount(); ++row)
                m_foldedNames.push_back(m_images.stored(row).filename.toCaseFolded());
        }
        // A name holding the longer needle holds the shorter one it
        // contains: typing on narrows the last result instead of the whole.
        const bool narrows = !sorted.lastNeedle.isEmpty() && needle.contains(sorted.lastNeedle);
        const QList<qsizetype> candidates = narrows ? sorted.lastPicked : sorted.rows;
        picked.reserve(candidates.size());
        for (const qsizetype row : candidates) {
            if (QStringView(m_foldedNames[size_t(row)]).contains(needle))
                picked.append(row);
        }
        sorted.lastNeedle = needle;
        sorted.lastPicked = picked;
    }
    setDisplayedImages(m_images.withRows(picked));

    // Prune what points at records no longer displayed; whether a path is
    // shown is only worked out when something could point at one.
    if (m_selection.isEmpty() && !m_focusedID && !m_viewerImage)
        return;
    std::vector<bool> shownRow(size_t(m_images.storedCount()), false);
    for (const qsizetype row : std::as_const(picked))
        shownRow[size_t(row)] = true;
    const QHash<QString, qsizetype>& rowOfPath = imageRowOfPath();
    // Repeated paths share a name, so the first row answers for all.
    auto shown = [&](const QString& path) {
        const auto row = rowOfPath.constFind(path);
        return row != rowOfPath.constEnd() && shownRow[size_t(*row)];
    };

    QSet<QString> kept;
    bool selectionPruned = false;
    for (const QString& id : std::as_const(m_selection)) {
        if (shown(id))
            kept.insert(id);
        else
            selectionPruned = true;
    }
    if (selectionPruned)
        setSelection(kept);
    // The first selected file in display order, never a hash set's first.
    if (m_focusedID && !shown(*m_focusedID))
        setFocusedID(SelectionRules::focusAfterSelection(m_selection, m_focusedID, m_displayedImages));
    // A video shown ahead of its folder's listing waits for the listing.
    if (m_viewerImage && !m_viewerAhead) {
        if (!shown(m_viewerImage->path)) {
            // A file replaced by another (a batch, its undo) hands the viewer on.
            if (!m_pendingViewerPath || !shown(*m_pendingViewerPath))
                setViewerImage(std::nullopt);
        } else if (const ImageRecord& listed = m_images.stored(*rowOfPath.constFind(m_viewerImage->path));
                   !sameFileVersion(listed, *m_viewerImage)) {
            // Rescanned: the viewer learns the file's new size and time, and
            // so whether what it shows is still what is on disk.
            setViewerImage(listed);
        }
    }
}

bool AppState::isImage(const ImageRecord& record)
{
    return FolderScanner::isImageExtension(record.format);
}

bool AppState::isViewerItem(const ImageRecord& record)
{
    return isImage(record) || FolderScanner::isVideoExtension(record.format);
}

bool AppState::isFiltering() const
{
    return !trimmedSearch(m_searchText).isEmpty();
}

QList<ImageRecord> AppState::viewableImages() const
{
    QList<ImageRecord> out;
    for (const ImageRecord& r : m_displayedImages) {
        if (isImage(r))
            out.append(r);
    }
    return out;
}

QList<ImageRecord> AppState::viewerItems() const
{
    QList<ImageRecord> out;
    for (const ImageRecord& r : m_displayedImages) {
        if (isViewerItem(r))
            out.append(r);
    }
    return out;
}

std::optional<ImageRecord> AppState::focusedImage() const
{
    if (!m_focusedID)
        return std::nullopt;
    const QHash<QString, qsizetype>& rows = imageRowOfPath();
    const auto row = rows.constFind(*m_focusedID);
    if (row == rows.constEnd())
        return std::nullopt;
    return m_images.stored(*row);
}

AppState::ViewerPosition AppState::viewerPosition() const
{
    // A video shown ahead of its folder's listing is no page of the list
    // shown behind it (another folder's, in a running window): stepping waits
    // for its own folder.
    if (m_viewerAhead)
        return {};
    buildViewerPages();
    ViewerPosition position;
    position.total = m_viewerRows.size();
    if (m_viewerImage) {
        const auto page = m_viewerPageOfPath.constFind(m_viewerImage->path);
        if (page != m_viewerPageOfPath.constEnd())
            position.index = *page;
    }
    return position;
}

std::optional<ImageRecord> AppState::viewerItemAt(qsizetype page) const
{
    if (m_viewerAhead)
        return std::nullopt;
    buildViewerPages();
    if (page < 0 || page >= m_viewerRows.size())
        return std::nullopt;
    return m_displayedImages[m_viewerRows[page]];
}

QList<ImageRecord> AppState::batchTargets() const
{
    QList<ImageRecord> out;
    for (const ImageRecord& r : m_displayedImages) {
        if (isImage(r) && (m_selection.isEmpty() || m_selection.contains(r.path)))
            out.append(r);
    }
    return out;
}

QList<ImageRecord> AppState::videoCompressTargets() const
{
    QList<ImageRecord> out;
    for (const ImageRecord& r : m_displayedImages) {
        if (isVideo(r) && (m_selection.isEmpty() || m_selection.contains(r.path)))
            out.append(r);
    }
    return out;
}

QStringList AppState::albumTargets() const
{
    if (m_compareImages)
        return {};
    if (m_viewerImage)
        return {m_viewerImage->path};
    QStringList out;
    for (const ImageRecord& r : m_displayedImages) {
        if (m_selection.contains(r.path))
            out.append(r.path);
    }
    return out;
}

// The selected displayed records, found through the index of viewer pages
// instead of a pass over the whole list. Calls `visit` until it returns true;
// false when a selected id is not a viewer page (then only a pass can tell).
bool AppState::visitSelectedViewerItems(const std::function<bool(const ImageRecord&)>& visit, bool* found) const
{
    *found = false;
    buildViewerPages();
    bool complete = true;
    for (const QString& id : m_selection) {
        const auto page = m_viewerPageOfPath.constFind(id);
        if (page == m_viewerPageOfPath.constEnd()) {
            complete = false;
            continue;
        }
        if (visit(m_displayedImages[m_viewerRows[*page]])) {
            *found = true;
            return true;
        }
    }
    return complete;
}

bool AppState::hasBatchTargets() const
{
    if (m_selection.isEmpty())
        return hasViewableImages();
    // Every image is a viewer page: the index answers alone.
    bool found = false;
    visitSelectedViewerItems([](const ImageRecord& r) { return isImage(r); }, &found);
    return found;
}

const std::vector<qsizetype>& AppState::displayedVideoRows() const
{
    if (!m_displayedVideoRows) {
        // One type lookup per run of equal formats, not per record.
        std::vector<qsizetype> rows;
        QHash<QString, bool> videoFormats;
        const QString* lastFormat = nullptr;
        bool lastIsVideo = false;
        for (qsizetype i = 0; i < m_displayedImages.size(); ++i) {
            const ImageRecord& r = m_displayedImages[i];
            if (!lastFormat || r.format != *lastFormat) {
                auto known = videoFormats.constFind(r.format);
                if (known == videoFormats.constEnd())
                    known = videoFormats.insert(r.format, isVideo(r));
                lastIsVideo = *known;
                lastFormat = &r.format;
            }
            if (lastIsVideo)
                rows.push_back(i);
        }
        m_displayedVideoRows = std::move(rows);
    }
    return *m_displayedVideoRows;
}

bool AppState::hasVideoCompressTargets() const
{
    // The menus and the action rows ask on every change: after select all in
    // a large folder a pass over the selection would cost each of them tens
    // of milliseconds. The shown videos are kept until the list changes, and
    // the smaller of them and the selection is walked.
    const std::vector<qsizetype>& videos = displayedVideoRows();
    if (videos.empty() || m_selection.isEmpty())
        return !videos.empty();
    if (m_selection.size() < qsizetype(videos.size())) {
        bool found = false;
        if (visitSelectedViewerItems([](const ImageRecord& r) { return isVideo(r); }, &found) || found)
            return found;
    }
    return std::any_of(videos.cbegin(), videos.cend(),
                       [this](qsizetype row) { return m_selection.contains(m_displayedImages[row].path); });
}

bool AppState::hasSingleVideoCompressTarget() const
{
    const std::vector<qsizetype>& videos = displayedVideoRows();
    if (m_selection.isEmpty())
        return videos.size() == 1;
    qsizetype count = 0;
    if (m_selection.size() < qsizetype(videos.size())) {
        for (const QString& path : m_selection) {
            const QString format = QFileInfo(path).suffix();
            if (isVideo(ImageRecord{.path = path, .format = format}) && ++count > 1)
                return false;
        }
        return count == 1 && hasVideoCompressTargets();
    }
    for (const qsizetype row : videos) {
        if (m_selection.contains(m_displayedImages[row].path) && ++count > 1)
            return false;
    }
    return count == 1;
}

bool AppState::hasAlbumTargets() const
{
    if (m_compareImages)
        return false;
    if (m_viewerImage)
        return true;
    if (m_selection.isEmpty())
        return false;
    bool found = false;
    if (visitSelectedViewerItems([](const ImageRecord&) { return true; }, &found) || found)
        return found;
    return std::any_of(m_displayedImages.cbegin(), m_displayedImages.cend(),
                       [&](const ImageRecord& r) { return m_selection.contains(r.path); });
}

bool AppState::hasViewableImages() const
{
    return std::any_of(m_displayedImages.cbegin(), m_displayedImages.cend(), &AppState::isImage);
}

std::optional<ImageRecord> AppState::singleImageTarget() const
{
    if (m_compareImages)
        return std::nullopt;
    if (m_viewerImage)
        return isImage(*m_viewerImage) ? m_viewerImage : std::nullopt;
    if (m_selection.size() != 1)
        return std::nullopt;
    // Every image is a viewer page: the index finds it without a pass.
    buildViewerPages();
    const auto page = m_viewerPageOfPath.constFind(*m_selection.cbegin());
    if (page == m_viewerPageOfPath.constEnd())
        return std::nullopt;
    const ImageRecord& r = m_displayedImages[m_viewerRows[*page]];
    return isImage(r) ? std::optional<ImageRecord>(r) : std::nullopt;
}

bool AppState::canOpenBatchWatermark() const
{
    if (m_compareImages)
        return false;
    if (m_viewerImage)
        return isImage(*m_viewerImage);
    return hasBatchTargets();
}

bool AppState::canCompareSelection() const
{
    if (m_viewerImage || m_compareImages || m_selection.size() != 2)
        return false;
    // Every image is a viewer page: the index finds both without a pass
    // (the menus ask on every selection step).
    int matches = 0;
    bool found = false;
    visitSelectedViewerItems(
        [&matches](const ImageRecord& r) {
            if (isImage(r))
                ++matches;
            return false;
        },
        &found);
    return matches == 2;
}

std::optional<AppState::BrowseSource> AppState::currentSource() const
{
    if (m_currentAlbum && m_currentAlbum->id)
        return BrowseSource{BrowseSource::Kind::Album, QString(), *m_currentAlbum->id};
    if (m_currentFolder)
        return BrowseSource{BrowseSource::Kind::Folder, *m_currentFolder, 0};
    return std::nullopt;
}
