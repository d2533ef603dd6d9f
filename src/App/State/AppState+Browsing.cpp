#include "App/State/AppState.h"
#include "App/SlideshowLauncher.h"
#include "App/State/UnopenedItems.h"

#include "App/DesktopServices.h"
#include "Platform/PosixFile.h"
#include "Platform/StaleTemporaries.h"
#include "Utilities/FileWork.h"
#include "Services/FolderScanner.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QSettings>
#include "Utilities/Async.h"
#include "Utilities/JsonSettingsFormat.h"

#include <vector>

namespace {

QString cleaned(const QString& path)
{
    return QDir::cleanPath(path);
}

struct ScanResult {
    QList<ImageRecord> records;
    QStringList folders;
    int unlistable = 0;
    int error = 0;
    bool cancelled = false;
    std::shared_ptr<FolderWatcher::Handle> watch;
};

} // namespace

void AppState::reload()
{
    if (m_isShutDown)
        return;
    if (m_currentAlbum) {
        reloadAlbum(*m_currentAlbum);
        return;
    }
    if (!m_currentFolder)
        return;
    const QString folder = *m_currentFolder;

    // Another folder's changes no longer concern the view; this one's watch
    // is added by the listing, which can hang on a dead mount.
    m_folderWatcher.stop();

    const quint64 generation = ++m_scanGeneration;
    cancelDimensionPass();
    setScanning(true);
    const CancellationToken token;
    m_listingToken = token;

    Async::run(this, [folder, token] {
        ScanResult result;
        // Watched before it is listed, so no change falls between the two.
        result.watch = FolderWatcher::open(folder);
        // Files and subfolders come from one listing of the folder.
        FolderScanner::FolderContents contents = FolderScanner::scanFolder(folder, token);
        result.cancelled = contents.cancelled;
        if (result.cancelled)
            return result;
        // What a killed write left behind is cleared once it is old.
        if (!contents.ownTemporaries.isEmpty())
            StaleTemporaries::remove(folder, contents.ownTemporaries, FolderScanner::currentTime());
        result.records = QList<ImageRecord>(std::make_move_iterator(contents.files.begin()),
                                            std::make_move_iterator(contents.files.end()));
        result.folders = std::move(contents.subfolders);
        result.unlistable = contents.unlistableCount;
        result.error = contents.error;
        if (result.error) {
            // What was read before the error is not the folder's contents.
            result.records.clear();
            result.folders.clear();
        }
        return result;
    }, [this, generation, folder](ScanResult result) {
        // A newer reload or another folder supersedes this result.
        if (result.cancelled || generation != m_scanGeneration || m_currentFolder != folder)
            return;
        QPointer<AppState> self(this);
        m_folderWatcher.adopt(std::move(result.watch), [self] {
            if (self)
                self->scheduleAutoRefresh();
        });
        setUnlistableItemCount(result.unlistable);
        setFolderListingError(result.error ? std::optional<int>(result.error) : std::nullopt);
        applyScanResult(folder, std::move(result.records), std::move(result.folders));
    });
}

void AppState::applyScanResult(const QString& folder, QList<ImageRecord> records, QStringList folders)
{
    setImages(keepingKnownSizes(std::move(records)));
    m_subfolders = std::move(folders);
    Q_EMIT subfoldersChanged();
    setScanning(false);
    applyFilterAndSort();

    QSet<QString> present;
    for (const QString& f : std::as_const(m_subfolders))
        present.insert(cleaned(f));
    QSet<QString> kept;
    for (const QString& f : std::as_const(m_selectedFolders)) {
        if (present.contains(cleaned(f)))
            kept.insert(f);
    }
    if (kept != m_selectedFolders)
        setSelectedFolders(kept);

    applyPendingSelection(m_subfolders);
    consumePendingExternalOpen();
    UnopenedItems::folderListed(*this);
    fillDimensionsInBackground(BrowseSource{BrowseSource::Kind::Folder, folder, 0});
    Q_EMIT scanApplied();
}

QList<ImageRecord> AppState::keepingKnownSizes(QList<ImageRecord> fresh) const
{
    // Taken, not shared: the sizes go into the listing's own records instead
    // of a copy of every one of them at each rescan.
    QHash<QString, const ImageRecord*> known;
    for (const ImageRecord& r : m_images) {
        if (r.width)
            known.insert(r.path, &r);
    }
    if (known.isEmpty())
        return fresh;
    QList<ImageRecord> out = std::move(fresh);
    for (ImageRecord& r : out) {
        auto it = known.constFind(r.path);
        if (it != known.constEnd() && (*it)->modifiedAt == r.modifiedAt) {
            r.width = (*it)->width;
            r.height = (*it)->height;
        }
    }
    return out;
}

void AppState::applyPendingSelection(const QStringList& folders)
{
    if (!m_pendingSelectionPaths.isEmpty()) {
        const QSet<QString> wanted = std::exchange(m_pendingSelectionPaths, {});
        QStringList records;
        for (const ImageRecord& r : std::as_const(m_displayedImages)) {
            if (wanted.contains(r.path))
                records.append(r.path);
        }
        QSet<QString> matchedFolders;
        for (const QString& f : folders) {
            if (wanted.contains(f))
                matchedFolders.insert(f);
        }
        if (!records.isEmpty() || !matchedFolders.isEmpty()) {
            setSelection(QSet<QString>(records.cbegin(), records.cend()));
            setSelectedFolders(matchedFolders);
            setFocusedID(records.isEmpty() ? std::nullopt : std::optional<QString>(records.first()));
        }
    }
    if (m_pendingViewerPath) {
        const QString path = *std::exchange(m_pendingViewerPath, std::nullopt);
        if (m_viewerImage) {
            for (const ImageRecord& r : viewerItems()) {
                if (r.path == path) {
                    setViewerImage(r);
                    focus(r.path);
                    break;
                }
            }
        }
    }
}

void AppState::focus(const QString& id)
{
    setSelection({id});
    setSelectedFolders({});
    setFocusedID(id);
}

void AppState::refreshShownPlace()
{
    m_refreshingShownPlace = true;
    reload();
    m_refreshingShownPlace = false;
}

void AppState::scheduleAutoRefresh()
{
    m_autoRefreshTimer.start(autoRefreshMilliseconds);
}

// ---------------------------------------------------------------------------
// Switching folders

void AppState::setFolder(const QString& target)
{
    abandonProbes();
    const QString folder = cleaned(target);
    m_folderAhead.reset();
    m_currentFolder = folder;
    Q_EMIT currentFolderChanged();
    m_currentAlbum.reset();
    Q_EMIT currentAlbumChanged();
    showPlaceAnew();
    resetBrowseState();
    updateHistoryFlags();
    JsonSettingsFormat::setValue(*m_deps.settings, QStringLiteral("lastFolderPath"), folder);
    recordRecentFolder(folder);
    reload();
}

void AppState::showPlaceAnew()
{
    ++m_placeSerial;
    Q_EMIT placeSerialChanged();
}

void AppState::resetBrowseState()
{
    // Another folder or album: a slideshow or a comparison over the old
    // list would show files this window no longer lists.
    if (m_deps.slideshowLauncher)
        m_deps.slideshowLauncher->stop();
    setCompareImages(std::nullopt);
    setUnlistableItemCount(0);
    setFolderListingError(std::nullopt);
    m_albumMissingItems.clear();
    Q_EMIT albumMissingItemsChanged();
    m_albumOfflineCount = 0;
    Q_EMIT albumOfflineCountChanged();
    setSelection({});
    setSelectedFolders({});
    setFocusedID(std::nullopt);
    // A video opened from outside stays on screen while its folder lists.
    if (!m_viewerAhead)
        setViewerImage(std::nullopt);
    m_searchText.clear();
    Q_EMIT searchTextChanged();
    applyFilterAndSort();
}

void AppState::navigateTo(const QString& target)
{
    const QString folder = cleaned(target);
    // A folder named ahead of its check is not yet shown, nor a place to go back to.
    if (m_currentFolder == folder && !m_folderAhead)
        return;
    if (m_currentFolder && !m_folderAhead) {
        m_backStack.append(*m_currentFolder);
        m_forwardStack.clear();
    }
    setFolder(folder);
}

void AppState::goBack()
{
    if (m_backStack.isEmpty())
        return;
    const QString entry = m_backStack.takeLast();
    if (m_currentFolder)
        m_forwardStack.append(*m_currentFolder);
    setFolder(entry);
}

void AppState::goForward()
{
    if (m_forwardStack.isEmpty())
        return;
    const QString entry = m_forwardStack.takeLast();
    if (m_currentFolder)
        m_backStack.append(*m_currentFolder);
    setFolder(entry);
}

void AppState::goUp()
{
    if (!m_currentFolder)
        return;
    const QString current = cleaned(*m_currentFolder);
    if (current == QLatin1String("/"))
        return;
    const QString parent = QFileInfo(current).path();
    if (parent != current)
        navigateTo(parent);
}

void AppState::openFolder()
{
    // The panel starts in the folder shown, not the process's working folder.
    if (std::optional<QString> chosen =
            m_deps.desktop->chooseFolder(Localization::text("打开"), m_currentFolder.value_or(QString())))
        navigateTo(*chosen);
}

// ---------------------------------------------------------------------------
// Recent folders

void AppState::recordRecentFolder(const QString& folder)
{
    m_recentFolders.removeAll(folder);
    m_recentFolders.prepend(folder);
    while (m_recentFolders.size() > 10)
        m_recentFolders.removeLast();
    Q_EMIT recentFoldersChanged();
    JsonSettingsFormat::setValue(*m_deps.settings, QStringLiteral("recentFolders"), m_recentFolders);
}

void AppState::openRecentFolder(const QString& folder)
{
    // The folder may lie on a mount that no longer answers: it is checked on
    // the probe worker, and the user's next move abandons the check.
    abandonProbes();
    auto waiting = std::make_shared<bool>(true);
    m_probeWaiting = waiting;
    m_probes->run(this, [folder] { return PosixFile::isDirectory(folder); }, [this, folder, waiting](bool isFolder) {
        *waiting = false;
        if (isFolder) {
            navigateTo(folder);
            return;
        }
        m_recentFolders.removeAll(folder);
        Q_EMIT recentFoldersChanged();
        JsonSettingsFormat::setValue(*m_deps.settings, QStringLiteral("recentFolders"), m_recentFolders);
        showStatus(Localization::format("文件夹已不存在：%@", PosixFile::nameOf(folder)));
    });
    showStatusAfterDelay(waiting, Localization::format("正在打开“%@”…", PosixFile::nameOf(folder)));
}
