/*
 * Opens and loads albums, and changes their rows and names without holding up the main thread. Row
 * and name changes run on the database writer, additions on the file worker and album loads on the
 * readers; each hands its result to a callback that updates the lists, the status line and the
 * undo steps. Removing and restoring rows file each other as their inverse, which is how undo and
 * redo alternate. Album loads share the scan generation with folder scans, so starting either one
 * makes an earlier result stale.
 */
#include "App/State/AppState.h"

#include "App/Texts/AlertTexts.h"
#include "App/AppPrompts.h"
#include "Database/DatabaseManager.h"
#include "Services/AlbumLoader.h"
#include "Services/FileOperations.h"
#include "Services/FolderScanner.h"
#include "Platform/PosixFile.h"
#include "Utilities/Async.h"
#include "Utilities/FileWork.h"
#include "Utilities/FolderBookmark.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The reason shown in the status line; the library's own text is English
// and names the SQL.
QString describe(const std::exception& error)
{
    // Only a `DatabaseError` brings a text meant for the user; any other exception gets the
    // general message.
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
        return database->userDescription();
    return Localization::text("发生了意外的错误");
}

template <typename T>
QList<T> toList(const std::vector<T>& items)
{
    return QList<T>(items.cbegin(), items.cend());
}

template <typename T>
std::vector<T> toVector(const QList<T>& items)
{
    return std::vector<T>(items.cbegin(), items.cend());
}

QStringList pathsOf(const QList<AlbumItem>& rows)
{
    QStringList out;
    for (const AlbumItem& row : rows)
        out.append(row.path);
    return out;
}

bool listsAlbum(const QList<Album>& albums, qint64 id)
{
    return std::any_of(albums.cbegin(), albums.cend(), [&](const Album& a) { return a.id == id; });
}

// What one addition did on the file worker.
struct AlbumAddition {
    // Rows made for the paths that passed the check. `inserted` holds the ones the database
    // reports as added, so the difference in size is what the album already had.
    QList<AlbumItem> built;
    QList<AlbumItem> inserted;
    int skipped = 0;
    // Set when the insert threw; `inserted` is then still empty.
    std::optional<QString> error;
};

} // namespace

// ---------------------------------------------------------------------------
// Showing and loading

bool AppState::isShownAlbum(qint64 albumID) const
{
    // An album without an id has no row to compare with, so it never counts as the one shown.
    return m_currentAlbum && m_currentAlbum->id && *m_currentAlbum->id == albumID;
}

void AppState::openAlbum(const Album& album)
{
    if (!album.id)
        return;
    // Opening the album already on screen only refreshes it: the search text and the history stay
    // as they are.
    if (isShownAlbum(*album.id)) {
        reload();
        return;
    }
    // A folder check still waiting for its answer must not take the window away from the album
    // later.
    abandonProbes();
    // Only folders enter the history. Coming from another album there is no current folder, so
    // both stacks stay untouched.
    if (m_currentFolder && !m_folderAhead) {
        m_backStack.append(*m_currentFolder);
        m_forwardStack.clear();
    }
    m_folderAhead.reset();
    // Folder and album exclude each other: `setFolder` clears the album in the same way, and
    // `reload` looks at the album first.
    m_currentFolder.reset();
    Q_EMIT currentFolderChanged();
    m_currentAlbum = album;
    Q_EMIT currentAlbumChanged();
    showPlaceAnew();

    // Albums are not watched.
    m_folderWatcher.stop();
    m_autoRefreshTimer.stop();

    m_subfolders.clear();
    Q_EMIT subfoldersChanged();
    // Emptied before `resetBrowseState` filters and sorts, so the previous place's files do not
    // stand under the new album while it loads.
    setImages({});
    resetBrowseState();
    updateHistoryFlags();
    reload();
}

void AppState::reloadAlbum(const Album& album)
{
    if (!album.id)
        return;
    const qint64 albumID = *album.id;
    // Supersedes any scan or album load in flight.
    const quint64 generation = ++m_scanGeneration;
    cancelDimensionPass();
    setScanning(true);

    DatabaseManager* database = m_deps.database;
    Async::run(this, m_albumReaders.get(), [albumID, database] {
        return AlbumLoader::load(albumID, *database);
    }, [this, generation, albumID](AlbumLoader::Result result) {
        // Both tests are needed: a newer load raises the generation, while `applyAlbums` can drop
        // the shown album without raising it.
        if (generation != m_scanGeneration || !isShownAlbum(albumID))
            return;
        // Sizes are carried over from the list being replaced, for files whose modification time
        // has not changed. The argument is worked out first, while `m_images` still holds the old
        // records.
        setImages(keepingKnownSizes(toList(result.records)));
        m_albumMissingItems = toList(result.missing);
        Q_EMIT albumMissingItemsChanged();
        m_albumOfflineCount = result.offline;
        Q_EMIT albumOfflineCountChanged();
        setScanning(false);
        applyFilterAndSort();
        // Searches the displayed list for the wanted paths, so it must follow the filter and sort.
        // An album has no subfolders to select, hence the empty list.
        applyPendingSelection({});
        fillDimensionsInBackground(BrowseSource{BrowseSource::Kind::Album, QString(), albumID});
    });
}

void AppState::reloadAlbums()
{
    // Reads on the calling thread, not through the writer as `changeAlbums` does.
    try {
        applyAlbums(toList(m_deps.database->fetchAlbums()));
    } catch (const std::exception&) {
        applyAlbums({});
    }
}

void AppState::applyAlbums(const QList<Album>& albums)
{
    m_albums = albums;
    Q_EMIT albumsChanged();
    if (!m_currentAlbum)
        return;
    // Looks up the shown album by id, so a rename brings in the new name and a deletion leaves
    // this empty, which closes the album.
    std::optional<Album> updated;
    for (const Album& a : std::as_const(m_albums)) {
        // Two absent ids would compare equal, so the id has to be present first.
        if (a.id && a.id == m_currentAlbum->id) {
            updated = a;
            break;
        }
    }
    // Signals only a real difference; a change to some other album leaves the current one alone.
    if (updated != m_currentAlbum) {
        m_currentAlbum = updated;
        Q_EMIT currentAlbumChanged();
    }
}

// Commits wait on the disk (fsync, a locked database): they run on the row
// writer, in order with every other write, and the list comes back with them.
void AppState::changeAlbums(std::function<AlbumChange(DatabaseManager&)> work,
                            std::function<void(const AlbumChange&)> done)
{
    DatabaseManager* database = m_deps.database;
    // `work` runs on the writer and gets nothing but the database, so callers capture copies of
    // the ids, names and rows it needs. State of this object is touched in `done`.
    Async::run(this, m_databaseWriter.get(), [database, work = std::move(work)] {
        AlbumChange change;
        try {
            change = work(*database);
        } catch (const std::exception& error) {
            // A failed change returns at once, without reading the list back.
            change.error = describe(error);
            return change;
        }
        // A failed read does not undo the change that went through: `error` stays empty and
        // `albums` unset, so callers test the two separately.
        try {
            change.albums = toList(database->fetchAlbums());
        } catch (const std::exception&) {
        }
        return change;
    }, std::move(done));
}

QString AppState::uniqueAlbumName(const QString& base) const
{
    QSet<QString> taken;
    for (const Album& a : m_albums)
        taken.insert(a.name);
    if (!taken.contains(base))
        return base;
    // Counts up from 2 to the first free number: with “A” and “A 2” taken, the answer is “A 3”.
    // The loop ends because the set of taken names is finite.
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------------------
// Creating, renaming, deleting

void AppState::promptNewAlbum(const QStringList& adding)
{
    // The name offered is a noun; the title is a command, and Traditional
    // Chinese says them differently (新相簿, 新增相簿).
    const QString defaultName = uniqueAlbumName(Localization::text("新建相册", "album name"));
    const std::optional<QString> name = m_deps.prompts->promptAlbumName(
        Localization::text("新建相册"), Localization::text("相册只记录照片在哪里，不会移动或复制文件。名称："),
        defaultName, Localization::text("新建"));
    if (!name)
        return;
    // Only the offered default was made unique; the name entered goes to the database as it is.
    changeAlbums([name = *name](DatabaseManager& db) {
        AlbumChange change;
        change.created = db.createAlbum(name);
        return change;
    }, [this, name = *name, adding](const AlbumChange& change) {
        if (change.error) {
            showStatus(Localization::format("新建相册失败：%@", *change.error));
            return;
        }
        // The list goes in before the files are added, because `addToAlbum` ignores results for an
        // album that `m_albums` does not list.
        if (change.albums)
            applyAlbums(*change.albums);
        if (!adding.isEmpty())
            addToAlbum(change.created, adding);
        else
            showStatus(Localization::format("已新建相册“%@”", name));
    });
}

void AppState::promptRenameAlbum(const Album& album)
{
    if (!album.id)
        return;
    const std::optional<QString> name = m_deps.prompts->promptAlbumName(
        Localization::text("重命名相册"), Localization::text("新的相册名称："), album.name,
        Localization::text("重命名"));
    // Keeping the old name is no change, so nothing is written and no message appears.
    if (!name || *name == album.name)
        return;
    changeAlbums([id = *album.id, name = *name](DatabaseManager& db) {
        db.renameAlbum(id, name);
        return AlbumChange();
    }, [this, name = *name](const AlbumChange& change) {
        if (change.error) {
            showStatus(Localization::format("重命名相册失败：%@", *change.error));
            return;
        }
        if (change.albums)
            applyAlbums(*change.albums);
        showStatus(Localization::format("相册已重命名为“%@”", name));
    });
}

void AppState::confirmDeleteAlbum(const Album& album)
{
    if (!album.id)
        return;
    // The count reads every row of the album: not on the main thread.
    Async::run(this, m_albumReaders.get(), [id = *album.id, database = m_deps.database] {
        try {
            return qsizetype(database->albumItems(id).size());
        } catch (const std::exception&) {
            // The number only feeds the question, so a failed read counts as 0 and the question is
            // still asked.
            return qsizetype(0);
        }
    }, [this, album](qsizetype count) { deleteAlbumAfterConfirming(album, count); });
}

void AppState::deleteAlbumAfterConfirming(const Album& album, qsizetype count)
{
    const AlertTexts::Alert alert = AlertTexts::albumDelete(album.name, count);
    if (!m_deps.prompts->confirmIrreversible(alert.title, alert.informative, alert.buttons.value(0)))
        return;
    // The id is present: `confirmDeleteAlbum` returns early for an album without one.
    const qint64 albumID = *album.id;
    changeAlbums([albumID](DatabaseManager& db) {
        db.deleteAlbum(albumID);
        return AlbumChange();
    }, [this, albumID, name = album.name](const AlbumChange& change) {
        if (change.error) {
            showStatus(Localization::format("删除相册失败：%@", *change.error));
            return;
        }
        // Asked before `applyAlbums`, which resets the current album once it is gone from the
        // list; afterwards the answer would be lost.
        const bool wasShown = isShownAlbum(albumID);
        if (change.albums) {
            applyAlbums(*change.albums);
        } else {
            // Deleted, but the list could not be read back: drop it by hand.
            QList<Album> albums = m_albums;
            albums.removeIf([albumID](const Album& a) { return a.id == albumID; });
            applyAlbums(albums);
        }
        if (wasShown && !m_currentAlbum) {
            // Nothing rather than the deleted album's files, until the last
            // folder (else Pictures) is found.
            ++m_scanGeneration;
            cancelDimensionPass();
            setImages({});
            setScanning(false);
            applyFilterAndSort();
            // The user may have opened another folder or album by the time this answers, and that
            // choice is kept.
            findLastOrPicturesFolder([this](const std::optional<QString>& folder) {
                if (folder && !m_currentFolder && !m_currentAlbum)
                    setFolder(*folder);
            });
        }
        showStatus(Localization::format("已删除相册“%@”，里面的照片没有删除", name));
    });
}
// ---------------------------------------------------------------------------
// Adding

void AppState::addToAlbum(const Album& album, const QSet<QString>& ids)
{
    QStringList paths;
    // Walks the displayed list instead of the unordered set, so the files are added in the order
    // seen on screen.
    for (const ImageRecord& r : std::as_const(m_displayedImages)) {
        if (ids.contains(r.path))
            paths.append(r.path);
    }
    addToAlbum(album, paths);
}

void AppState::addToAlbum(const Album& album, const QStringList& paths)
{
    if (!album.id)
        return;
    QStringList files;
    // Empty and relative paths are dropped. Cleaning turns “/a/b/../c.jpg” into “/a/c.jpg”, so
    // both spellings name the same row.
    for (const QString& p : paths) {
        if (!p.isEmpty() && QDir::isAbsolutePath(p))
            files.append(QDir::cleanPath(p));
    }
    if (files.isEmpty())
        return;

    const qint64 albumID = *album.id;
    const QString albumName = album.name;
    // Shared by the result callback and the delayed message below. The result clears it, so an
    // addition that finishes quickly never shows the “adding” text.
    auto waiting = std::make_shared<bool>(true);
    // The checks, bookmarks and the one insert run on the file worker, after
    // any file work queued before.
    m_fileWork->run(this, [files, albumID, database = m_deps.database, quitting = m_quitting] {
        AlbumAddition added;
        // Taken once, so all rows of one addition carry the same time.
        const double now = FolderScanner::currentTime();
        for (const QString& path : files) {
            // Asked before each file, since each check can wait on the disk. Rows built so far can
            // simply be dropped, as the insert comes after the loop.
            if (quitting.isCancelled())
                return AlbumAddition(); // nothing added: the addition never happened
            struct stat st;
            // A path that cannot be examined is passed over like a folder, and the remaining files
            // still go on.
            if (PosixFile::statPath(path, &st) != 0 || S_ISDIR(st.st_mode)) {
                ++added.skipped;
                continue;
            }
            added.built.append(AlbumItem{albumID, path, FolderBookmark::create(path), now});
        }
        if (!added.built.isEmpty()) {
            try {
                added.inserted = toList(database->insertAlbumItems(toVector(added.built)));
            } catch (const std::exception& error) {
                added.error = describe(error);
            }
        }
        return added;
    }, [this, albumID, albumName, waiting](const AlbumAddition& added) {
        *waiting = false;
        // Deleted meanwhile: its rows went with it, and there is nothing to tell.
        if (!listsAlbum(m_albums, albumID))
            return;
        if (added.error) {
            // Nothing was added: say so, and leave nothing to undo.
            showStatus(Localization::format("添加到相册失败：%@", *added.error));
            return;
        }
        // The undo step keeps these rows, not the built ones: undoing must not take out files that
        // were in the album before.
        const QList<AlbumItem>& inserted = added.inserted;

        QString text;
        if (!inserted.isEmpty()) {
            if (m_undoManager) {
                // Undoing goes through `removeAlbumRows`, which files the matching redo step once
                // its commit is done.
                m_undoManager->registerUndo(this, [this, inserted, albumName] {
                    removeAlbumRows(inserted, Localization::text("添加到相册"), [this, albumName] {
                        showStatus(Localization::format("已撤销添加到相册“%@”，Ctrl+Shift+Z 重做", albumName));
                    });
                });
                m_undoManager->setActionName(Localization::text("添加到相册"));
            }
            // With 5 rows built and 3 inserted, 2 were there already, and the message names both
            // numbers.
            const qsizetype already = added.built.size() - inserted.size();
            text = already == 0
                ? Localization::format("已添加 %lld 项到“%@”，Ctrl+Z 撤销", inserted.size(), albumName)
                : Localization::format("已添加 %lld 项到“%@”（%lld 项本来就在），Ctrl+Z 撤销", inserted.size(),
                                       albumName, already);
        } else if (!added.built.isEmpty()) {
            text = added.built.size() == 1 ? Localization::format("这一项已经在“%@”里了", albumName)
                                           : Localization::format("这些项目已经在“%@”里了", albumName);
        } else {
            text = Localization::text("没有可以加进相册的文件");
        }
        if (added.skipped > 0)
            text = Localization::format("%@（文件夹不能加进相册，已跳过 %lld 项）", text, added.skipped);
        showStatus(text);

        // The shown album is loaded again with the new files selected; for another album the view
        // stays as it is.
        if (!inserted.isEmpty() && isShownAlbum(albumID))
            reloadSelecting(pathsOf(inserted));
    });
    const QString pending = Localization::format("正在添加 %lld 项到“%@”…", files.size(), albumName);
    QTimer::singleShot(waitingStatusMilliseconds, this, [this, waiting, albumID, pending] {
        if (*waiting && listsAlbum(m_albums, albumID))
            showStatus(pending);
    });
}

// ---------------------------------------------------------------------------
// Removing and cleaning

void AppState::removeFromCurrentAlbum(const QSet<QString>& ids)
{
    if (!m_currentAlbum || !m_currentAlbum->id)
        return;
    // A copy, because the window may show another album by the time the commit is done.
    const Album album = *m_currentAlbum;
    QStringList paths;
    // Goes through all loaded images, not just the displayed ones, so an id hidden by the search
    // still counts.
    for (const ImageRecord& r : std::as_const(m_images)) {
        if (ids.contains(r.path))
            paths.append(r.path);
    }
    if (paths.isEmpty())
        return;
    const QString actionName = Localization::text("从相册移除");
    // Taken now and not in the callback, when an undo or redo in progress would already be over.
    const std::optional<UndoManager::Stack> stack = undoStackNow();
    changeAlbums([albumID = *album.id, paths](DatabaseManager& db) {
        AlbumChange change;
        // The full rows are read before they are deleted: they hold the bookmark and the time
        // added, which undo needs to put them back unchanged.
        change.rows = toList(db.albumItems(albumID, paths));
        if (!change.rows.isEmpty())
            db.deleteAlbumItems(toVector(change.rows));
        return change;
    }, [this, album, actionName, stack](const AlbumChange& change) {
        if (change.error) {
            showStatus(Localization::format("从相册移除失败：%@", *change.error));
            return;
        }
        // None of the paths was still in the album: there is nothing to undo and nothing to
        // report.
        if (change.rows.isEmpty())
            return;
        finishAlbumRowRemoval(change.rows, actionName, stack);
        showStatus(Localization::format("已从“%@”移除 %lld 项，文件没有删除，Ctrl+Z 撤销", album.name,
                                        change.rows.size()));
    });
}

void AppState::cleanMissingInCurrentAlbum()
{
    if (!m_currentAlbum || !m_currentAlbum->id || m_albumMissingItems.isEmpty())
        return;
    const QString name = m_currentAlbum->name;
    // A copy, so the rows deleted and the number reported stay the same even if the list changes
    // before the commit.
    const QList<AlbumItem> missing = m_albumMissingItems;
    removeAlbumRows(missing, Localization::text("清理找不到的照片"), [this, name, missing] {
        m_albumMissingItems.clear();
        Q_EMIT albumMissingItemsChanged();
        showStatus(Localization::format("已从“%@”去掉 %lld 项找不到的照片，Ctrl+Z 撤销", name, missing.size()));
    });
}

std::optional<UndoManager::Stack> AppState::undoStackNow() const
{
    // Captured when the step starts: the commit ends after an undo has
    // returned, and its inverse belongs on the stack the step came from.
    // A user's own change (no stack) is filed as a new step.
    if (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()))
        return m_undoManager->stackForRegistration();
    return std::nullopt;
}

// Deletes known rows, for undo, redo and the clean-up. The lists, the undo step and `removed` all
// wait for the commit, so a failure leaves everything as it was.
void AppState::removeAlbumRows(const QList<AlbumItem>& rows, const QString& actionName,
                               std::function<void()> removed)
{
    if (rows.isEmpty())
        return;
    const std::optional<UndoManager::Stack> stack = undoStackNow();
    changeAlbums([rows](DatabaseManager& db) {
        db.deleteAlbumItems(toVector(rows));
        return AlbumChange();
    }, [this, rows, actionName, stack, removed = std::move(removed)](const AlbumChange& change) {
        if (change.error) {
            // The rows are still there: keep the list and offer no undo.
            showStatus(Localization::format("从相册移除失败：%@", *change.error));
            return;
        }
        // Files the undo step before `removed` runs, so a message offering undo or redo finds it
        // in place.
        finishAlbumRowRemoval(rows, actionName, stack);
        if (removed)
            removed();
    });
}

// The common end of both ways of removing rows, called once the delete has been committed.
void AppState::finishAlbumRowRemoval(const QList<AlbumItem>& rows, const QString& actionName,
                                     const std::optional<UndoManager::Stack>& stack)
{
    // Filed whichever album is shown now; only the list work below depends on the current one.
    fileUndoStep(stack, [this, rows, actionName] { restoreAlbumRows(rows, actionName); }, actionName);
    if (m_currentAlbum && m_currentAlbum->id) {
        QSet<QString> shown;
        // An undo can touch an album other than the one shown. Without the id test, a file listed
        // in both would vanish from the wrong view.
        for (const AlbumItem& row : rows) {
            if (row.albumID == *m_currentAlbum->id)
                shown.insert(row.path);
        }
        removeFromList(shown);
        // A redone clean-up must not leave the entries listed as missing.
        QList<AlbumItem> stillMissing;
        for (const AlbumItem& item : std::as_const(m_albumMissingItems)) {
            if (!rows.contains(item))
                stillMissing.append(item);
        }
        // Entries are only ever left out, so an equal size means an equal list and needs no
        // signal.
        if (stillMissing.size() != m_albumMissingItems.size()) {
            m_albumMissingItems = stillMissing;
            Q_EMIT albumMissingItemsChanged();
        }
    }
}

// The inverse of `removeAlbumRows`: it inserts the saved rows again and files their removal as the
// next step on the stack.
void AppState::restoreAlbumRows(const QList<AlbumItem>& rows, const QString& actionName)
{
    const std::optional<UndoManager::Stack> stack = undoStackNow();
    changeAlbums([rows](DatabaseManager& db) {
        AlbumChange change;
        if (!rows.isEmpty())
            change.rows = toList(db.insertAlbumItems(toVector(rows)));
        return change;
    }, [this, actionName, stack](const AlbumChange& change) {
        if (change.error) {
            showStatus(Localization::format("加回相册失败：%@", *change.error));
            return;
        }
        const QList<AlbumItem> inserted = change.rows;
        // Holds only the rows really put back. If 3 are restored and the user had added one of
        // them again meanwhile, 2 are inserted and the next removal takes those 2.
        fileUndoStep(stack, [this, inserted, actionName] { removeAlbumRows(inserted, actionName); }, actionName);
        showStatus(Localization::format("已加回相册 %lld 项", inserted.size()));

        if (!m_currentAlbum || !m_currentAlbum->id)
            return;
        const qint64 shown = *m_currentAlbum->id;
        // Reloads only when a restored row belongs to the album on screen.
        const bool touchesShown = std::any_of(inserted.cbegin(), inserted.cend(),
                                              [shown](const AlbumItem& row) { return row.albumID == shown; });
        if (touchesShown)
            reloadSelecting(pathsOf(inserted));
    });
}
