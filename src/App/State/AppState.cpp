/*
 * Builds and tears down the application's state and holds the values the interface watches, such
 * as the folder, the image rows, the selection and the status line. Construction fills in optional
 * dependencies, sizes the thread pools, reads the stored preferences and albums and may start
 * restoring the last folder. Setters change a member and, depending on the field, store it, signal
 * it or filter and sort again. Folder checks run on a probe worker, with a shared flag telling
 * whether the answer is still awaited. Lookups by path are built on demand and dropped when the
 * rows' paths change.
 */
#include "App/State/AppState.h"
#include "App/State/UnopenedItems.h"

#include "App/DesktopServices.h"
#include "Database/DatabaseManager.h"
#include "Services/FolderScanner.h"
#include "Platform/PosixFile.h"
#include "Utilities/BackgroundRelease.h"
#include "Utilities/FileWork.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/VariantTypes.h"
#include "Utilities/Localization.h"
#include "Utilities/StartupNotices.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

// Names of the entries in the settings store. After renaming one, the value saved under the old
// name is no longer read and loadStoredPreferences falls back to its default.
const QString kSortKey = QStringLiteral("sortKey");
const QString kSortAscending = QStringLiteral("sortAscending");
const QString kViewMode = QStringLiteral("viewMode");
const QString kThumbnailItemWidth = QStringLiteral("thumbnailItemWidth");
const QString kInfoPanelDefaultVisible = QStringLiteral("infoPanelDefaultVisible");
const QString kRecentFolders = QStringLiteral("recentFolders");
const QString kPinnedFolders = QStringLiteral("pinnedFolders");
const QString kPinnedFolderBookmarks = QStringLiteral("pinnedFolderBookmarks");

// Tests the stored type itself, since QVariant would also convert a number or a string to bool;
// such values count as absent here.
bool isBool(const QVariant& v)
{
    return v.typeId() == QMetaType::Bool;
}

// Takes a string list, or a general list from which items that are not strings are skipped. A lone
// string gives an empty list, where toStringList() would have made a list of one.
QStringList stringList(const QVariant& v)
{
    QStringList out;
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() == QMetaType::QString)
            out.append(item.toString());
    }
    return out;
}

} // namespace

AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_fileWork(std::make_unique<FileWork>())
    , m_probes(std::make_unique<FileWork>())
    , m_databaseWriter(std::make_unique<QThreadPool>())
    , m_pixelReaders(std::make_unique<QThreadPool>())
    , m_albumReaders(std::make_unique<QThreadPool>())
    , m_pictureReader(std::make_unique<QThreadPool>())
{
    // These five must be supplied by the caller. The pixel size reader and the row writer may be
    // left out and get defaults below.
    Q_ASSERT(m_deps.settings && m_deps.settingsManager && m_deps.database && m_deps.desktop && m_deps.prompts);
    // With a single thread, two database writes never overlap in this pool.
    m_databaseWriter->setMaxThreadCount(1);
    m_pixelReaders->setMaxThreadCount(maxPixelSizeReaders);
    m_pictureReader->setMaxThreadCount(1);
    if (!m_deps.pixelSizeReader)
        m_deps.pixelSizeReader = [](const QString& path) { return ImageMetadata::pixelSizeOf(path); };
    if (!m_deps.imageRowWriter) {
        // The lambda takes the raw pointer instead of this, so the database has to outlive every
        // write queued in the pool.
        DatabaseManager* database = m_deps.database;
        m_deps.imageRowWriter = [database](const QList<ImageRecord>& rows) {
            // Best effort: a row that cannot be stored is skipped.
            try {
                database->upsert(std::vector<ImageRecord>(rows.cbegin(), rows.cend()));
            } catch (const std::exception&) {
            }
        };
    }

    m_statusTimer.setSingleShot(true);
    m_statusTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        m_statusMessage.reset();
        Q_EMIT statusMessageChanged();
    });
    m_displayedIdTimer.setSingleShot(true);
    m_displayedIdTimer.setInterval(displayedIdSetDelayMilliseconds);
    connect(&m_displayedIdTimer, &QTimer::timeout, this, &AppState::buildDisplayedIdSet);
    m_autoRefreshTimer.setSingleShot(true);
    m_autoRefreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_autoRefreshTimer, &QTimer::timeout, this, &AppState::refreshShownPlace);
    // Notices posted from a worker arrive queued, on this thread.
    connect(&StartupNotices::shared(), &StartupNotices::changed, this, &AppState::startupNoticesChanged);

    connectShellSignals();
    loadStoredPreferences();
    // A database that cannot be read leaves the album list empty and does not stop start-up.
    try {
        const std::vector<Album> albums = m_deps.database->fetchAlbums();
        m_albums = QList<Album>(albums.cbegin(), albums.cend());
    } catch (const std::exception&) {
        m_albums.clear();
    }
    // Only starts the search: the folder is set from a later callback, so it is not yet known when
    // the constructor returns.
    if (m_deps.restoreLastFolder)
        restoreLastFolder();
}

AppState::~AppState()
{
    cancelFolderListing();
    // A batch step stops between two exchanges; quitting waits for that one.
    m_quitting.cancel();
    m_fileWork.reset();
    abandonProbes(); // quitting never waits on a hung mount
    m_probes.reset();
    // Cancelled ahead of the waits, so that they need not last for a whole pass. waitForDone()
    // covers queued tasks as well as running ones, so database writes already queued are still
    // carried out.
    cancelDimensionPass();
    m_pixelReaders->waitForDone();
    m_albumReaders->waitForDone();
    m_pictureReader->waitForDone();
    m_databaseWriter->waitForDone();
}

// ---------------------------------------------------------------------------
// Raw values

QString rawValue(AppState::SortKey key)
{
    using SortKey = AppState::SortKey;
    // This is the form kept in the settings and read back through fromRawValue. If a string
    // changes, a choice saved earlier is no longer recognised and sorting returns to Filename.
    switch (key) {
    case SortKey::Filename: return QStringLiteral("filename");
    case SortKey::ModifiedAt: return QStringLiteral("modifiedAt");
    case SortKey::CreatedAt: return QStringLiteral("createdAt");
    case SortKey::FileSize: return QStringLiteral("fileSize");
    case SortKey::Format: return QStringLiteral("format");
    }
    return {};
}

QString AppState::title(SortKey key)
{
    // Localized text for display; it varies with the language, so rawValue is what gets stored.
    switch (key) {
    case SortKey::Filename: return Localization::text("文件名");
    case SortKey::ModifiedAt: return Localization::text("修改日期");
    case SortKey::CreatedAt: return Localization::text("创建日期");
    case SortKey::FileSize: return Localization::text("文件大小");
    case SortKey::Format: return Localization::text("格式");
    }
    return {};
}

QString rawValue(AppState::ViewMode mode)
{
    using ViewMode = AppState::ViewMode;
    // Stored like the sort key; a string that fromRawValue does not know loads as Grid.
    switch (mode) {
    case ViewMode::Grid: return QStringLiteral("grid");
    case ViewMode::List: return QStringLiteral("list");
    case ViewMode::Details: return QStringLiteral("details");
    }
    return {};
}

// ---------------------------------------------------------------------------
// Construction

void AppState::loadStoredPreferences()
{
    // Members are assigned directly rather than through the setters, so loading neither writes the
    // settings back nor emits signals nor filters an empty list. Each value is checked by type,
    // and one of the wrong type gives the default.
    QSettings& s = *m_deps.settings;

    const QVariant infoPanel = s.value(kInfoPanelDefaultVisible);
    m_infoPanelDefaultVisible = isBool(infoPanel) ? infoPanel.toBool() : true;
    // The default only decides the state at start. Later setInfoPanelVisible changes what is shown
    // without storing it.
    m_isInfoPanelVisible = m_infoPanelDefaultVisible;

    const QVariant mode = s.value(kViewMode);
    m_viewMode = mode.typeId() == QMetaType::QString ? fromRawValue<ViewMode>(mode.toString()).value_or(ViewMode::Grid)
                                                      : ViewMode::Grid;

    const QVariant width = s.value(kThumbnailItemWidth);
    // A value that is not a number becomes 0 and so fails the range test. Widths out of range are
    // replaced, not clamped: 240 is kept, while 300 gives 120.
    const double w = VariantTypes::isNumber(width) ? width.toDouble() : 0;
    m_thumbnailItemWidth = (w >= 90 && w <= 240) ? w : 120;

    const QVariant key = s.value(kSortKey);
    m_sortKey = key.typeId() == QMetaType::QString ? fromRawValue<SortKey>(key.toString()).value_or(SortKey::Filename)
                                                    : SortKey::Filename;

    const QVariant ascending = s.value(kSortAscending);
    m_sortAscending = isBool(ascending) ? ascending.toBool() : true;

    m_recentFolders = stringList(s.value(kRecentFolders));
    m_pinnedFolders = stringList(s.value(kPinnedFolders));

    const QVariant bookmarks = s.value(kPinnedFolderBookmarks);
    if (bookmarks.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = bookmarks.toMap();
        // All or nothing: one entry that is not a byte array discards the whole map, which is why
        // the check is a pass of its own before anything is inserted.
        bool allBytes = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it->typeId() != QMetaType::QByteArray) {
                allBytes = false;
                break;
            }
        }
        if (allBytes) {
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_pinnedBookmarks.insert(it.key(), it->toByteArray());
        }
    }
}

std::pair<QString, QString> AppState::lastAndPicturesFolders() const
{
    // The order matters to the callers, which try the last folder before the pictures folder.
    // Either may be empty, and an injected pictures folder replaces the platform's.
    return {m_deps.settings->value(QStringLiteral("lastFolderPath")).toString(),
            m_deps.picturesFolder ? *m_deps.picturesFolder
                                  : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
}

void AppState::findLastOrPicturesFolder(std::function<void(const std::optional<QString>&)> found)
{
    const auto [last, pictures] = lastAndPicturesFolders();
    // Either may lie on a mount that no longer answers: they are looked at on
    // the probe worker, and the user's next move abandons the look.
    abandonProbes();
    // The flag is shared between this object and the callback: abandonProbes clears it when the
    // look is given up, the callback when the answer arrives.
    auto waiting = std::make_shared<bool>(true);
    m_probeWaiting = waiting;
    // Runs on the worker with copies of both paths and no access to the state. If the last folder
    // is gone and the pictures folder exists, the latter is the answer; if neither is a directory,
    // the answer is empty.
    m_probes->run(this, [last, pictures]() -> std::optional<QString> {
        for (const QString& folder : {last, pictures}) {
            if (!folder.isEmpty() && PosixFile::isDirectory(folder))
                return QDir::cleanPath(folder);
        }
        return std::nullopt;
    }, [waiting, found = std::move(found)](const std::optional<QString>& folder) {
        *waiting = false;
        found(folder);
    });
}

void AppState::restoreLastFolder()
{
    // Home stands in only when no pictures folder was injected; with an injected one that is not
    // there, nothing is opened.
    const bool homeFallback = !m_deps.picturesFolder;
    findLastOrPicturesFolder([this, homeFallback](std::optional<QString> folder) {
        // Something was opened meanwhile: that stays.
        if (!showsNothingYet())
            return;
        if (!folder && homeFallback)
            folder = QDir::homePath();
        // What was opened from outside and could not be is named with the
        // folder shown instead, once it shows.
        if (!folder) {
            // Takes back a folder name shown ahead and ends the scanning state that came with it.
            setFolderAhead(std::nullopt);
            UnopenedItems::announce(*this, folder);
            return;
        }
        UnopenedItems::announceWhenListed(*this);
        // Reset directly, because setFolderAhead(std::nullopt) would also clear the current folder
        // and cancel the listing. From here on the folder counts as really opened.
        m_folderAhead.reset();
        m_currentFolder = *folder;
        Q_EMIT currentFolderChanged();
        showPlaceAnew();
        reload();
    });
}

void AppState::showLastFolderAhead()
{
    const auto [last, pictures] = lastAndPicturesFolders();
    // The first that may be there; the check on the probe worker says which is.
    const QString folder = !last.isEmpty() ? last : !pictures.isEmpty() ? pictures
                         : !m_deps.picturesFolder ? QDir::homePath() : QString();
    // Only an absolute path is named ahead; the check on the worker goes on regardless.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        setFolderAhead(QDir::cleanPath(folder));
}

void AppState::setFolderAhead(const std::optional<QString>& folder)
{
    if (!folder) {
        // Without a name ahead there is nothing to take back, so a folder that was really opened
        // is left alone.
        if (!m_folderAhead)
            return;
        m_folderAhead.reset();
        m_currentFolder.reset();
        Q_EMIT currentFolderChanged();
        // A listing the person started meanwhile is dropped with it.
        ++m_scanGeneration;
        cancelFolderListing();
        setScanning(false);
        return;
    }
    // A name ahead never replaces something already shown, and repeating the same name does not
    // signal again.
    if (!showsNothingYet() || m_folderAhead == folder)
        return;
    m_folderAhead = folder;
    m_currentFolder = folder;
    Q_EMIT currentFolderChanged();
    // Shows the folder as loading while the probe is still looking, although no listing has begun.
    setScanning(true);
}

// ---------------------------------------------------------------------------
// Setters

void AppState::setSearchText(const QString& text)
{
    m_searchText = text;
    Q_EMIT searchTextChanged();
    applyFilterAndSort();
}

void AppState::setSortKey(SortKey key)
{
    m_sortKey = key;
    JsonSettingsFormat::setValue(*m_deps.settings, kSortKey, rawValue(key));
    Q_EMIT sortKeyChanged();
    applyFilterAndSort();
}

void AppState::setSortAscending(bool ascending)
{
    m_sortAscending = ascending;
    JsonSettingsFormat::setValue(*m_deps.settings, kSortAscending, ascending);
    Q_EMIT sortAscendingChanged();
    applyFilterAndSort();
}

void AppState::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    JsonSettingsFormat::setValue(*m_deps.settings, kViewMode, rawValue(mode));
    Q_EMIT viewModeChanged();
}

void AppState::setThumbnailItemWidth(double width)
{
    m_thumbnailItemWidth = width;
    JsonSettingsFormat::setValue(*m_deps.settings, kThumbnailItemWidth, width);
    Q_EMIT thumbnailItemWidthChanged();
}

void AppState::setInfoPanelVisible(bool visible)
{
    m_isInfoPanelVisible = visible;
    Q_EMIT isInfoPanelVisibleChanged();
}

void AppState::setEditingImage(bool editing)
{
    m_isEditingImage = editing;
    Q_EMIT isEditingImageChanged();
}

void AppState::setInfoPanelDefaultVisible(bool visible)
{
    m_infoPanelDefaultVisible = visible;
    JsonSettingsFormat::setValue(*m_deps.settings, kInfoPanelDefaultVisible, visible);
}

void AppState::setSelection(const QSet<QString>& ids)
{
    // The set it replaces may be a select-all no other holder keeps.
    BackgroundRelease::release(std::exchange(m_selection, ids));
    // The flag falls with each replacement, so code that selects everything displayed has to raise
    // it after this call.
    m_selectionIsAllDisplayed = false;
    Q_EMIT selectionChanged();
}

void AppState::setSelectedFolders(const QSet<QString>& folders)
{
    m_selectedFolders = folders;
    Q_EMIT selectedFoldersChanged();
}

void AppState::setFocusedID(const std::optional<QString>& id)
{
    m_focusedID = id;
    Q_EMIT focusedIDChanged();
}

void AppState::setViewerImage(const std::optional<ImageRecord>& record)
{
    // Closed, or on another file: no longer ahead of a listing, and the
    // listing leaves the viewer as it is.
    if (m_viewerAhead && (!record || record->path != *m_viewerAhead)) {
        // A new record for the same path, for example one with fuller data, does not get here and
        // the viewer stays ahead. Closing or moving to another path sets both members together.
        m_viewerAhead.reset();
        m_viewerAheadLeft = true;
    }
    m_viewerImage = record;
    Q_EMIT viewerImageChanged();
}

void AppState::setCompareImages(const std::optional<ComparePair>& pair)
{
    m_compareImages = pair;
    Q_EMIT compareImagesChanged();
}

void AppState::setImages(ImageRows images, bool samePaths)
{
    // With samePaths the caller promises the same files in the same rows. Passing it wrongly would
    // leave the path map and the sorted rows pointing at other files.
    if (!samePaths) {
        m_imageRowOfPath.reset();
        m_sortedRows.reset();
        m_foldedNames.clear();
    }
    publishImages(std::move(images), samePaths);
}

void AppState::publishImages(ImageRows images, bool samePaths)
{
    m_images = std::move(images);
    // True only while the signal is being delivered, so a directly connected handler can read it;
    // a queued one would find it false.
    m_imagesChangeKeepsFiles = samePaths;
    Q_EMIT imagesChanged();
    m_imagesChangeKeepsFiles = false;
}

void AppState::setDisplayedImages(ImageRows images, bool samePaths)
{
    m_displayedImages = std::move(images);
    // The viewer pages hold positions in the displayed list, so they are marked stale before the
    // signal, and a handler asking for them gets them rebuilt from the new rows.
    if (!samePaths) {
        m_viewerPagesBuilt = false;
        m_selectionIsAllDisplayed = false;
        prepareDisplayedIdSet();
    }
    Q_EMIT displayedImagesChanged();
}

const QHash<QString, qsizetype>& AppState::imageRowOfPath() const
{
    // Built on the first request after the paths changed, then reused. The value stored is
    // rowAt(i), not the position i itself.
    if (!m_imageRowOfPath) {
        QHash<QString, qsizetype> rows;
        rows.reserve(m_images.size());
        // Backwards, so the first of repeated paths wins.
        for (qsizetype i = m_images.size() - 1; i >= 0; --i)
            rows.insert(m_images[i].path, m_images.rowAt(i));
        // Fewer keys than rows means that a path occurs twice: five rows with four distinct paths
        // set this to true. The flag is only up to date once the map has been built.
        m_imagesRepeatPaths = rows.size() != m_images.size();
        m_imageRowOfPath = std::move(rows);
    }
    return *m_imageRowOfPath;
}

void AppState::buildViewerPages() const
{
    if (m_viewerPagesBuilt)
        return;
    m_viewerRows.clear();
    // A page is a position among viewer items only. If displayed rows 0 and 2 are viewer items and
    // row 1 is not, m_viewerRows is [0, 2] and the path in row 2 maps to page 1.
    for (qsizetype i = 0; i < m_displayedImages.size(); ++i) {
        if (isViewerItem(m_displayedImages[i]))
            m_viewerRows.append(i);
    }
    m_viewerPageOfPath.clear();
    m_viewerPageOfPath.reserve(m_viewerRows.size());
    // Backwards, so that a repeated path leads to its first page.
    for (qsizetype page = m_viewerRows.size() - 1; page >= 0; --page)
        m_viewerPageOfPath.insert(m_displayedImages[m_viewerRows[page]].path, page);
    m_viewerPagesBuilt = true;
}

void AppState::setScanning(bool scanning)
{
    // A new scan or album load supersedes the listing in flight.
    if (scanning)
        cancelFolderListing();
    // Recorded only at the start, so the value still describes the listing when scanning is
    // switched off at its end.
    if (scanning)
        m_listingKeepsCounts = m_refreshingShownPlace;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void AppState::updateHistoryFlags()
{
    m_canGoBack = !m_backStack.isEmpty();
    m_canGoForward = !m_forwardStack.isEmpty();
    Q_EMIT canGoBackChanged();
    Q_EMIT canGoForwardChanged();
}

// ---------------------------------------------------------------------------
// Status line

void AppState::abandonProbes()
{
    m_probes->abandonAll();
    // Tested before the flag is cleared below, since a look already answered must not take the
    // folder away again.
    if (m_probeWaiting && *m_probeWaiting && !m_isShutDown) {
        // A folder named ahead waited for that check: it will not come.
        setFolderAhead(std::nullopt);
    }
    // Clears the shared flag as well as the member, so a delayed status holding the same flag
    // stays silent.
    if (m_probeWaiting)
        *std::exchange(m_probeWaiting, nullptr) = false;
}

void AppState::showStatusAfterDelay(const std::shared_ptr<bool>& waiting, const QString& text)
{
    // The flag is read when the timer fires, not now: an answer that arrives before then means no
    // message appears.
    QTimer::singleShot(waitingStatusMilliseconds, this, [this, waiting, text] {
        if (*waiting)
            showStatus(text);
    });
}

bool AppState::isQuiet() const
{
    // A pool that does not exist counts as idle. Every kind of pending work has to appear in the
    // condition below, so a new pool or timer needs its own term; the status timer is left out, as
    // a message on display is not work.
    const auto idle = [](const std::unique_ptr<QThreadPool>& pool) { return !pool || pool->activeThreadCount() == 0; };
    // After shutdown a listing still under way is dropped whatever it finds.
    return (!m_isScanning || m_isShutDown) && !m_dimensionPass && !isCheckingFiles() && !m_autoRefreshTimer.isActive()
           && !m_displayedIdTimer.isActive() && !m_folderWatcher.hasPendingChanges()
           && (!m_fileWork || m_fileWork->isIdle()) && (!m_probes || m_probes->isIdle()) && idle(m_databaseWriter)
           && idle(m_pixelReaders) && idle(m_albumReaders) && idle(m_pictureReader);
}

void AppState::showStatus(const QString& text)
{
    // Stopped first, so the timeout of the previous message cannot remove the new one, which gets
    // its full time.
    m_statusTimer.stop();
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
    m_statusTimer.start(statusMilliseconds);
}

// ---------------------------------------------------------------------------
// Unlisted names and start-up notices

void AppState::setUnlistableItemCount(int count)
{
    // An unchanged count ends here, which keeps a refresh from repeating the message. A fall to
    // zero is signalled but not announced.
    if (count == m_unlistableItemCount)
        return;
    m_unlistableItemCount = count;
    Q_EMIT unlistableItemCountChanged();
    // Said once when it appears or changes, not at every refresh.
    if (count > 0)
        showStatus(Localization::format("有 %lld 个项目因名称无法识别而未显示", count));
}

void AppState::setFolderListingError(std::optional<int> error)
{
    // An empty optional means no error, so clearing one is signalled just like a new one.
    if (error == m_folderListingError)
        return;
    m_folderListingError = error;
    Q_EMIT folderListingErrorChanged();
}

void AppState::cancelFolderListing()
{
    // Only signals the token; the scanning flag is left to the caller, as in setFolderAhead.
    m_listingToken.cancel();
}

QStringList AppState::startupNotices() const
{
    // The notices live in the shared store and no copy is kept here; its changes are passed on by
    // the connection made in the constructor.
    return StartupNotices::shared().notices();
}

void AppState::clearStartupNotices()
{
    StartupNotices::shared().clear();
}
