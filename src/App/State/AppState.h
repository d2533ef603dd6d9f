#pragma once

#include "App/FolderWatcher.h"
#include "App/Pasteboard.h"
#include "App/State/AppStateTypes.h"
#include "App/UndoManager.h"
#include "Models/Album.h"
#include "Models/AlbumItem.h"
#include "Models/ImageRecord.h"
#include "Models/ImageRows.h"
#include "Utilities/Cancellation.h"
#include "Utilities/RawValueEnum.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppPrompts;
class QUrl;
class DatabaseManager;
class SlideshowLauncher;
class DesktopServices;
class QSettings;
class SettingsManager;
class QThreadPool;
class FileWork;
namespace FileOperations {
struct TransferredItem;
}

// The state of the main window: the folder shown, its files, the filtered and
// sorted list, selection and focus, history, recent and pinned folders, the
// viewer and sheet requests and the status line. Main thread only.
class AppState : public QObject {
    Q_OBJECT
    // Every published field, observable by the views.
    Q_PROPERTY(std::optional<QString> currentFolder READ currentFolder NOTIFY currentFolderChanged)
    Q_PROPERTY(ImageRows images READ images NOTIFY imagesChanged)
    Q_PROPERTY(ImageRows displayedImages READ displayedImages NOTIFY displayedImagesChanged)
    Q_PROPERTY(QStringList subfolders READ subfolders NOTIFY subfoldersChanged)
    Q_PROPERTY(QSet<QString> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QSet<QString> selectedFolders READ selectedFolders WRITE setSelectedFolders NOTIFY selectedFoldersChanged)
    Q_PROPERTY(std::optional<QString> focusedID READ focusedID WRITE setFocusedID NOTIFY focusedIDChanged)
    Q_PROPERTY(std::optional<ImageRecord> viewerImage READ viewerImage WRITE setViewerImage NOTIFY viewerImageChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(AppState::SortKey sortKey READ sortKey WRITE setSortKey NOTIFY sortKeyChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending WRITE setSortAscending NOTIFY sortAscendingChanged)
    Q_PROPERTY(QStringList recentFolders READ recentFolders NOTIFY recentFoldersChanged)
    Q_PROPERTY(QStringList pinnedFolders READ pinnedFolders NOTIFY pinnedFoldersChanged)
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(std::optional<Album> currentAlbum READ currentAlbum NOTIFY currentAlbumChanged)
    Q_PROPERTY(QList<AlbumItem> albumMissingItems READ albumMissingItems NOTIFY albumMissingItemsChanged)
    Q_PROPERTY(int albumOfflineCount READ albumOfflineCount NOTIFY albumOfflineCountChanged)
    Q_PROPERTY(bool isBatchSheetPresented READ isBatchSheetPresented NOTIFY isBatchSheetPresentedChanged)
    Q_PROPERTY(bool batchStartsWithWatermark READ batchStartsWithWatermark NOTIFY batchStartsWithWatermarkChanged)
    Q_PROPERTY(std::optional<QString> watermarkEditorRequest READ watermarkEditorRequest NOTIFY watermarkEditorRequestChanged)
    Q_PROPERTY(bool isVideoCompressSheetPresented READ isVideoCompressSheetPresented NOTIFY isVideoCompressSheetPresentedChanged)
    Q_PROPERTY(std::optional<QString> statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(AppState::ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(double thumbnailItemWidth READ thumbnailItemWidth WRITE setThumbnailItemWidth NOTIFY thumbnailItemWidthChanged)
    Q_PROPERTY(bool isInfoPanelVisible READ isInfoPanelVisible WRITE setInfoPanelVisible NOTIFY isInfoPanelVisibleChanged)
    Q_PROPERTY(bool isEditingImage READ isEditingImage WRITE setEditingImage NOTIFY isEditingImageChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(int viewerReloadToken READ viewerReloadToken NOTIFY viewerReloadTokenChanged)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY isTransferringChanged)
    // ---- unlisted names and start-up notices ----
    Q_PROPERTY(int unlistableItemCount READ unlistableItemCount NOTIFY unlistableItemCountChanged)
    Q_PROPERTY(std::optional<int> folderListingError READ folderListingError NOTIFY folderListingErrorChanged)
    Q_PROPERTY(QStringList startupNotices READ startupNotices NOTIFY startupNoticesChanged)

public:
    enum class SortKey { Filename, ModifiedAt, CreatedAt, FileSize, Format };
    Q_ENUM(SortKey)
    enum class ViewMode { Grid, List, Details };
    Q_ENUM(ViewMode)
    enum class ViewerEntryAction { Markup, FlipHorizontal, FlipVertical };

    // The plain types of its interface, declared in AppStateTypes.h.
    using ComparePair = AppStateTypes::ComparePair;
    using ReplacedFile = AppStateTypes::ReplacedFile;
    using BrowseSource = AppStateTypes::BrowseSource;
    using PixelSizeReader = AppStateTypes::PixelSizeReader;
    using ImageRowWriter = AppStateTypes::ImageRowWriter;
    using Dependencies = AppStateTypes::Dependencies;

    explicit AppState(Dependencies dependencies, QObject* parent = nullptr);
    ~AppState() override;

    static QString title(SortKey key);
    // What the viewer and editors show: images, and for the viewer also videos.
    static bool isImage(const ImageRecord& record);
    static bool isViewerItem(const ImageRecord& record);

    // ---- published state ----
    const std::optional<QString>& currentFolder() const { return m_currentFolder; }
    // The listed files in listing order (a file removed or renamed changes
    // rows, not the records shared with the shown list).
    const ImageRows& images() const { return m_images; }
    // True while `imagesChanged` reports pixel sizes only: the same files,
    // formats and byte sizes in the same order.
    bool imagesChangeKeepsFiles() const { return m_imagesChangeKeepsFiles; }
    // The images shown, filtered and sorted: rows into images(), never copies.
    const ImageRows& displayedImages() const { return m_displayedImages; }
    const QStringList& subfolders() const { return m_subfolders; }
    const QSet<QString>& selection() const { return m_selection; }
    // The selection is every displayed image, as select all made it: a view
    // may select all its image rows without looking up each name.
    bool selectionIsAllDisplayed() const { return m_selectionIsAllDisplayed; }
    const QSet<QString>& selectedFolders() const { return m_selectedFolders; }
    const std::optional<QString>& focusedID() const { return m_focusedID; }
    const std::optional<ImageRecord>& viewerImage() const { return m_viewerImage; }
    const std::optional<ViewerEntryAction>& pendingViewerAction() const { return m_pendingViewerAction; }
    const std::optional<ComparePair>& compareImages() const { return m_compareImages; }
    bool isScanning() const { return m_isScanning; }
    // Counts the folders and albums shown: each one shown anew (the same one
    // again too, when it is asked for again from outside) takes the next
    // number, and its views start at its top.
    quint64 placeSerial() const { return m_placeSerial; }
    const QString& searchText() const { return m_searchText; }
    SortKey sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_sortAscending; }
    const QStringList& recentFolders() const { return m_recentFolders; }
    const QStringList& pinnedFolders() const { return m_pinnedFolders; }
    const QMap<QString, QByteArray>& pinnedBookmarks() const { return m_pinnedBookmarks; }
    const QList<Album>& albums() const { return m_albums; }
    const std::optional<Album>& currentAlbum() const { return m_currentAlbum; }
    const QList<AlbumItem>& albumMissingItems() const { return m_albumMissingItems; }
    int albumOfflineCount() const { return m_albumOfflineCount; }
    bool isBatchSheetPresented() const { return m_isBatchSheetPresented; }
    bool batchStartsWithWatermark() const { return m_batchStartsWithWatermark; }
    const std::optional<QString>& watermarkEditorRequest() const { return m_watermarkEditorRequest; }
    bool isVideoCompressSheetPresented() const { return m_isVideoCompressSheetPresented; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    ViewMode viewMode() const { return m_viewMode; }
    double thumbnailItemWidth() const { return m_thumbnailItemWidth; }
    bool isInfoPanelVisible() const { return m_isInfoPanelVisible; }
    bool isEditingImage() const { return m_isEditingImage; }
    bool infoPanelDefaultVisible() const { return m_infoPanelDefaultVisible; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    const QStringList& backStack() const { return m_backStack; }
    const QStringList& forwardStack() const { return m_forwardStack; }
    int viewerReloadToken() const { return m_viewerReloadToken; }
    bool isTransferring() const { return m_isTransferring; }

    // ---- setters the views use directly ----
    void setSearchText(const QString& text);
    void setSortKey(SortKey key);
    void setSortAscending(bool ascending);
    void setViewMode(ViewMode mode);
    void setThumbnailItemWidth(double width);
    void setInfoPanelVisible(bool visible);
    void setEditingImage(bool editing);
    void setInfoPanelDefaultVisible(bool visible);
    void setSelection(const QSet<QString>& ids);
    void setSelectedFolders(const QSet<QString>& folders);
    void setFocusedID(const std::optional<QString>& id);
    void setViewerImage(const std::optional<ImageRecord>& record);
    void setCompareImages(const std::optional<ComparePair>& pair);

    void setUndoManager(UndoManager* manager) { m_undoManager = manager; }
    UndoManager* undoManager() const { return m_undoManager; }

    // ---- derived lists ----
    QList<ImageRecord> viewableImages() const;
    QList<ImageRecord> viewerItems() const;
    bool isFiltering() const;
    std::optional<ImageRecord> focusedImage() const;
    // The viewer's page among viewerItems() and their number, without copying
    // them.
    using ViewerPosition = AppStateTypes::ViewerPosition;
    ViewerPosition viewerPosition() const;
    // The record of one page of viewerItems(), without copying them (the
    // viewer decodes its neighbours ahead); absent outside 0 ..< total.
    std::optional<ImageRecord> viewerItemAt(qsizetype page) const;
    QList<ImageRecord> batchTargets() const;
    QList<ImageRecord> videoCompressTargets() const;
    QStringList albumTargets() const;
    std::optional<ImageRecord> singleImageTarget() const;
    bool canOpenBatchWatermark() const;
    bool canCompareSelection() const;
    std::optional<BrowseSource> currentSource() const;

    // ---- folder browsing ----
    void reload();
    // What the folder watch runs after a change on disk: a listing of the
    // place shown whose counts and words still hold while it runs.
    void refreshShownPlace();
    bool listingKeepsCounts() const { return m_isScanning && m_listingKeepsCounts; }
    // A copy an edit has just written into the folder shown is listed now,
    // before the folder is listed again; false when it is not for this
    // listing (another folder, an album) or is listed already.
    bool listSavedCopy(const QString& path);
    void openFolder();
    void navigateTo(const QString& folder);
    void setFolder(const QString& folder);
    // What a typed address did.
    using TypedPathResult = AppStateTypes::TypedPathResult;
    TypedPathResult navigateToTypedPath(const QString& text);
    void goBack();
    void goForward();
    void goUp();
    void focus(const QString& id);

    // ---- recent and pinned folders ----
    void openRecentFolder(const QString& folder);
    bool isPinned(const QString& folder) const;
    void pinFolder(const QString& folder);
    void unpinFolder(const QString& folder);
    void movePinnedFolderBy(const QString& folder, int offset);
    void movePinnedFolderOnto(const QString& source, const QString& target);
    void openPinnedFolder(const QString& folder);

    // ---- trash, rename and new folder ----
    // Moves the records of `images` with these ids to the Trash (in album
    // mode after asking whether to remove them from the album instead).
    void trash(const QSet<QString>& ids);
    void trashActiveTarget();
    void trashViewerImage();
    void promptRename(const QString& id);
    void promptNewFolder();

    // ---- edit-save and batch-replace undo ----
    // True when an undo step was registered.
    bool registerEditSaveUndo(const QString& output, const std::optional<QString>& trashedOriginal,
                              const QString& actionName);
    // The album items of a batch's replaced originals follow the outputs
    // (on the file worker, in order), unless `albumsFollowed` says they did
    // as each landed (followBatchReplaced).
    bool registerBatchReplaceUndo(const QList<ReplacedFile>& files, bool albumsFollowed = false);
    void followBatchReplaced(const QList<ReplacedFile>& files);
    // A batch undo or redo is running on the file worker.
    bool isSwappingBatch() const { return bool(m_batchSwap); }
    // A trash or its put back is running on the file worker.
    bool isTrashing() const { return m_trashWorkCount > 0; }
    // Files on their way to the Trash: the list still holds them until the
    // move ends, which `trashingFilesChanged` tells after the list changed.
    bool isTrashingFiles() const { return !m_trashingPaths.isEmpty(); }
    // A drop or the opening of a pinned folder waits for its file checks.
    bool isCheckingFiles() const { return m_probeWaiting && *m_probeWaiting; }
    // Nothing under way that could still change what the state shows: no
    // scan, listing, header read, album load, database write or file work,
    // no debounce pending and no folder change unread. The status line's
    // clearing does not count. For tests that must see that nothing happens.
    bool isQuiet() const;

    // ---- clipboard, paste and drop ----
    void cutToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders);
    void copyToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders);
    void revealInFinder(const QSet<QString>& ids, const QSet<QString>& folders);
    // The same; `whenNothingOpened` gets the paths when nothing showed them.
    void revealInFinder(const QSet<QString>& ids, const QSet<QString>& folders,
                        const std::function<void(const QStringList& paths)>& whenNothingOpened);
    // Shows files selected in the file manager, listed or not (a file the
    // viewer just wrote is not listed until the rescan).
    void revealFiles(const QStringList& paths);
    // The same; `whenNothingOpened` runs when nothing showed them.
    void revealFiles(const QStringList& paths, const std::function<void()>& whenNothingOpened);
    // Puts the picture on the clipboard: the file with its own bytes (JPEG,
    // PNG) or its decoded image. Reads and decodes on the calling thread.
    bool sendImageToPasteboard(const ImageRecord& record);
    // The same with the reading and decoding on a worker that shutdown()
    // joins; `done` gets whether the clipboard took the picture, on the main
    // thread in a later turn. Refused (false, `done` never called) while an
    // earlier send is under way and after shutdown().
    bool sendImageToPasteboardAsync(const ImageRecord& record, std::function<void(bool accepted)> done);
    bool isSendingImage() const { return m_isSendingImage; }
    void pasteIntoCurrentFolder();
    void dropFiles(const QList<QUrl>& urls, const QString& folder, bool forceCopy);
    // Whether an item's volume is local (absent: cannot be read). Tests stand
    // in for a network share with it.
    using VolumeLocality = std::function<std::optional<bool>(const QString& path)>;
    void setVolumeLocality(VolumeLocality locality) { m_volumeLocality = std::move(locality); }

    // ---- albums ----
    void openAlbum(const Album& album);
    void promptNewAlbum(const QStringList& adding);
    void promptRenameAlbum(const Album& album);
    void confirmDeleteAlbum(const Album& album);
    void addToAlbum(const Album& album, const QSet<QString>& ids);
    void addToAlbum(const Album& album, const QStringList& paths);
    void removeFromCurrentAlbum(const QSet<QString>& ids);
    void cleanMissingInCurrentAlbum();

    // ---- viewer, compare, slideshow and sheets ----
    void openViewer(const ImageRecord& record, std::optional<ViewerEntryAction> action = std::nullopt);
    void openMarkup(const ImageRecord& record);
    // Hands the file to its default application. When no application takes
    // it, `whenNothingOpened` runs (on the main thread, while the state
    // lives), for a caller that says so in place; without one the status
    // line says so.
    void openWithDefaultApplication(const ImageRecord& record, std::function<void()> whenNothingOpened = {});
    // The questions and reports of this window (warnings of the viewer's video edits).
    AppPrompts& prompts() const { return *m_deps.prompts; }
    void openWatermarkEditor(const ImageRecord& record);
    void openCompare(const QSet<QString>& ids);
    // False without a slideshow launcher, while comparing or editing, or
    // with no image displayed.
    bool canStartSlideshow() const;
    bool isSlideshowRunning() const;
    void startSlideshow();
    void setDesktopWallpaper(const ImageRecord& record);
    void openBatchSheet(const QSet<QString>& ids, bool withWatermark);
    void openBatchWatermark();
    // The viewer took its entry action; the sheet or editor window is up or closed.
    void clearPendingViewerAction();
    void setBatchSheetPresented(bool presented);
    void setBatchStartsWithWatermark(bool withWatermark);
    void clearWatermarkEditorRequest();

    // ---- files opened from outside ----
    // One video alone opens the viewer on it at once, before its folder is
    // listed; the listing then puts it among its neighbours, or closes the
    // viewer when the file is not there. Closed before that, it stays closed:
    // the listing selects it. Until then it is the viewer's only page.
    void openExternally(const QStringList& paths);
    // The first step of openExternally alone, for the window's first paint:
    // the viewer on the video, if `paths` is one video.
    void showVideoAhead(const QStringList& paths);
    // The video the viewer shows ahead of its folder's listing.
    const std::optional<QString>& viewerAhead() const { return m_viewerAhead; }
    // A folder given at start, or handed over while nothing is shown, is the
    // current folder at once, in its listing state, before it is checked or
    // listed, so the window's first paint shows it: the first path's folder
    // as its name tells (a picture's or a video's folder, else the path).
    // The check then opens it, or what it finds instead. Something shown
    // already stays.
    void showFolderAhead(const QStringList& paths);
    // The same for a start without paths: the folder the start reopens.
    void showLastFolderAhead();
    // The folder shown ahead of its check, while it is.
    const std::optional<QString>& folderAhead() const { return m_folderAhead; }
    const std::optional<QStringList>& pendingExternalOpen() const { return m_pendingExternalOpen; }

    // ---- selection and stepping ----
    void selectAll();
    // Selects every displayed image as select all does, leaving the focus
    // where it is: a view whose rows all got selected hands them over here
    // instead of as a set of every name.
    void selectAllDisplayed();
    // The ids of `images` as a set when it is the displayed list itself (a
    // shared copy, not a list with the same records), else nothing. Kept
    // until the list changes.
    std::optional<QSet<QString>> displayedIdsOf(const ImageRows& images);
    std::optional<QString> typeSelect(const QString& text, bool includeFolders);
    void showNextImage();
    void showPreviousImage();
    void jumpTo(int index);

    // ---- status line ----
    void showStatus(const QString& text);

    // ---- unlisted names and start-up notices ----
    // Entries of the shown folder left out because their names are not valid
    // text (0 for an album).
    int unlistableItemCount() const { return m_unlistableItemCount; }
    // The errno of the shown folder's last listing when it failed (no
    // permission, gone, an I/O error): the folder's contents are unknown,
    // not empty.
    const std::optional<int>& folderListingError() const { return m_folderListingError; }
    // Paste and new folder may act on the shown folder: one is shown and its
    // listing did not fail.
    bool canAddToCurrentFolder() const { return m_currentFolder && !m_folderListingError; }
    // What the user must be told once after start (a stored file set aside,
    // settings that cannot be saved); the window shows them, then clears them.
    QStringList startupNotices() const;
    void clearStartupNotices();

    // ---- application shell ----
    // An image is edited or the batch or video-compression sheet is open:
    // the window must not swap its shell now.
    bool blocksThemeSwitch() const;
    void setVideoCompressSheetPresented(bool presented);
    // Presents the compression sheet over `paths` (the viewer's one video);
    // the sheet takes videoCompressSheetPaths().
    void openVideoCompressSheet(const QStringList& paths);
    // The paths given to openVideoCompressSheet, else those of
    // videoCompressTargets(); forgotten when the sheet closes.
    QStringList videoCompressSheetPaths() const;
    // Empties the recent folders and removes their stored key.
    void clearRecentFolders();
    bool canPrint() const { return bool(m_deps.imagePrinter); }
    QSettings& userDefaults() const { return *m_deps.settings; }
    SettingsManager& settingsManager() const { return *m_deps.settingsManager; }
    // The desktop's panels and file manager, for sheets that reveal files the
    // state does not list.
    DesktopServices& desktopServices() const { return *m_deps.desktop; }
    // Shows the print dialog for an image; a failure is reported in a warning.
    void printImage(const ImageRecord& record);
    // Whether the list would not be empty, found at the first match without
    // copying the displayed list (the menus ask on every change).
    bool hasBatchTargets() const;
    bool hasVideoCompressTargets() const;
    // Whether videoCompressTargets() would hold exactly one video (the
    // commands name one video or several), walking the smaller of the shown
    // videos and the selection.
    bool hasSingleVideoCompressTarget() const;
    bool hasAlbumTargets() const;
    bool hasViewableImages() const;
    // An image in a format the editors (markup, crop, watermark) write back.
    static bool isEditableImage(const ImageRecord& record);
    // Stops the scan, the pixel-size pass, the auto-refresh and a running
    // transfer and waits for the state's workers. Nothing new starts after.
    void shutdown();
    bool isShutDown() const { return m_isShutDown; }
    // Shows the last folder (else Pictures) unless a folder or album is
    // shown already; for a window that restores after its first paint.
    void reopenLastFolder();

    static constexpr int statusMilliseconds = 3000;
    static constexpr int waitingStatusMilliseconds = 200;
    static constexpr int autoRefreshMilliseconds = 600;
    static constexpr int maxPixelSizeReaders = 6;
    static constexpr int dimensionPublishMilliseconds = 500;
    // Lists this long get the set of their ids made ahead, once they have
    // not changed for this long.
    static constexpr qsizetype kDisplayedIdSetAhead = 4096;
    static constexpr int displayedIdSetDelayMilliseconds = 150;

Q_SIGNALS:
    void currentFolderChanged();
    void imagesChanged();
    void displayedImagesChanged();
    void subfoldersChanged();
    void selectionChanged();
    void selectedFoldersChanged();
    void focusedIDChanged();
    void viewerImageChanged();
    void pendingViewerActionChanged();
    void compareImagesChanged();
    void isScanningChanged();
    void trashingFilesChanged();
    void placeSerialChanged();
    void searchTextChanged();
    void sortKeyChanged();
    void sortAscendingChanged();
    void recentFoldersChanged();
    void pinnedFoldersChanged();
    void albumsChanged();
    void currentAlbumChanged();
    void albumMissingItemsChanged();
    void albumOfflineCountChanged();
    void isBatchSheetPresentedChanged();
    void batchStartsWithWatermarkChanged();
    void watermarkEditorRequestChanged();
    void isVideoCompressSheetPresentedChanged();
    void statusMessageChanged();
    void viewModeChanged();
    void thumbnailItemWidthChanged();
    void isInfoPanelVisibleChanged();
    void isEditingImageChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void viewerReloadTokenChanged();
    void isTransferringChanged();
    void unlistableItemCountChanged();
    void folderListingErrorChanged();
    void startupNoticesChanged();
    // A folder scan's result was applied (tests and benchmarks wait on it).
    void scanApplied();
    // A pixel-size pass ended without being cancelled.
    void dimensionPassFinished();
    void blocksThemeSwitchChanged();

private:
    struct DimensionPass;

    void loadStoredPreferences();
    // The last folder shown, else the Pictures folder, when it is still there,
    // looked for on the probe worker; `found` is dropped when the user moves on.
    void findLastOrPicturesFolder(std::function<void(const std::optional<QString>&)> found);
    void restoreLastFolder();
    // The stored last folder and the Pictures folder, unchecked.
    std::pair<QString, QString> lastAndPicturesFolders() const;
    // Names `folder` ahead of its check (see showFolderAhead); none drops the
    // one named, back to nothing shown.
    void setFolderAhead(const std::optional<QString>& folder);
    // Nothing is shown but, perhaps, a folder ahead of its check.
    bool showsNothingYet() const { return !m_currentAlbum && (!m_currentFolder || m_folderAhead); }
    // Clears what belonged to the folder or album shown before: album notes,
    // selection, focus, viewer and search.
    void resetBrowseState();
    // A folder or album is shown anew: the next place serial.
    void showPlaceAnew();
    void applyFilterAndSort();
    QList<ImageRecord> keepingKnownSizes(QList<ImageRecord> fresh) const;
    void applyScanResult(const QString& folder, QList<ImageRecord> records, QStringList folders);
    void applyPendingSelection(const QStringList& folders);
    void recordRecentFolder(const QString& folder);
    void scheduleAutoRefresh();
    void fillDimensionsInBackground(const BrowseSource& source);
    void startNextPixelRead(const std::shared_ptr<DimensionPass>& pass);
    void pixelReadsFinished(const std::shared_ptr<DimensionPass>& pass, const QHash<QString, QSize>& sizes);
    void finishDimensionPass(const std::shared_ptr<DimensionPass>& pass);
    void applyDimensions(const QHash<QString, QSize>& batch, const BrowseSource& source);
    void cancelDimensionPass();

    void savePinnedFolders();
    void applyPinnedProbe(const QString& folder, const QString& key, bool isFolder,
                          const std::optional<QByteArray>& bookmark, const std::optional<QString>& resolved,
                          const std::optional<QByteArray>& resolvedBookmark);

    // ---- private: unlisted names and folder listings ----
    void setUnlistableItemCount(int count);
    void setFolderListingError(std::optional<int> error);
    // Stops the folder listing in flight, whose result nobody will apply.
    void cancelFolderListing();

    // ---- private: trash, rename and new folder ----
    // Runs on the file worker; the undo step, named `actionName` (empty: the
    // Trash's own name), is filed when the files have gone.
    void trash(const QStringList& paths, bool alreadyConfirmed, const QString& actionName = {});
    // What the undo of a trash puts back: the files, their album rows and
    // their image rows with the export log.
    struct TrashUndo;
    struct TrashWork;
    struct TrashOutcome;
    struct PutBackOutcome;
    std::shared_ptr<TrashWork> startTrashWork(qsizetype total, bool puttingBack);
    void endTrashWork(const std::shared_ptr<TrashWork>& work);
    void finishTrash(const std::shared_ptr<TrashWork>& work, const QStringList& paths, const TrashOutcome& out,
                     const QString& actionName);
    void undoTrash(const std::shared_ptr<const TrashUndo>& undo);
    void finishPutBack(const std::shared_ptr<TrashWork>& work, const std::shared_ptr<const TrashUndo>& undo,
                       const PutBackOutcome& out);
    // Files the inverse of work that ended after its step returned: on
    // `stack` when the work began inside an undo or redo, else as a new
    // action once no undo or redo is running.
    void fileUndoStep(const std::optional<UndoManager::Stack>& stack, std::function<void()> handler,
                      const QString& actionName);
    // Takes records out of the lists without touching files or rescanning,
    // and moves selection, focus and viewer to the record that took the place
    // of the first of `anchors` (absent: of `paths`).
    void removeFromList(const QSet<QString>& paths, const std::optional<QSet<QString>>& anchors = std::nullopt);
    void mendAfterRemoval(int displayedIndex, bool viewerShowedRemoved, int viewerIndex);
    void rename(const ImageRecord& record, const QString& name);
    void performRename(const QString& path, const QString& name);
    void performCreateFolder(const QString& folder, const QString& name);
    void undoCreateFolder(const QString& folder);
    // Runs database work on the row writer, after every write queued before.
    void writeRows(std::function<void(DatabaseManager&)> work);

    // ---- private: edit-save and batch-replace undo ----
    using FileSwap = AppStateTypes::FileSwap;
    void reloadSelecting(const QStringList& paths);
    // A shown album touched by a replacing batch is read again, its selection
    // and viewer following each original to its output.
    void showReplacedInAlbum(const QHash<QString, QString>& outputOf);
    void swapEditedFile(const QString& at, const QString& withTrashed, const QString& actionName, bool undoing);
    void undoCopySave(const QString& copy, const QString& actionName);
    void performBatchSwap(const QList<FileSwap>& swaps, bool undoing);
    struct BatchSwapRun;
    struct BatchSwapOutcome;
    static BatchSwapOutcome swapBatch(const QList<FileSwap>& swaps, bool undoing, DatabaseManager* database,
                                      const CancellationToken& cancel, std::atomic_int& progressed);
    void finishBatchSwap(const std::shared_ptr<BatchSwapRun>& run, const BatchSwapOutcome& outcome);
    // True, with a status and the current undo step kept for later, while
    // a transfer or a batch undo changes files.
    bool deferWhileFilesChange();
    // Drops what a pending drop or pinned-folder check would report.
    void abandonProbes();
    // Shows `text` when `*waiting` is still true after waitingStatusMilliseconds:
    // the user sees that file work they started is under way.
    void showStatusAfterDelay(const std::shared_ptr<bool>& waiting, const QString& text);
    void bumpViewerReloadToken();

    // ---- private: clipboard, paste and drop ----
    struct TransferRun; // what one paste or drop was asked to do and what it did
    int writeFilesToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders, bool cut);
    bool writePictureToPasteboard(const Pasteboard::Picture& picture);
    // `onFolderVolume`: every source is known to lie on the folder's volume
    // (a drop checked that off the main thread).
    void paste(const QStringList& sources, const QString& folder, bool move, std::function<void(bool)> completion,
               bool onFolderVolume = false);
    struct PastePlanning; // a paste or drop being planned: the answers given so far
    struct PasteProbe;    // what one planning pass found on disk
    // Plans on the probe worker; each conflict is asked on the main thread and
    // the planning runs again with the answers so far.
    void planPaste(const std::shared_ptr<PastePlanning>& planning);
    void startPlannedTransfer(const std::shared_ptr<PastePlanning>& planning, const PasteProbe& probe);
    void finishTransfer(const std::shared_ptr<const TransferRun>& run);
    struct TransferUndoCheck;   // what an undo finds before it asks
    struct TransferUndoOutcome; // what it did
    static TransferUndoCheck checkTransferUndo(const std::vector<FileOperations::TransferredItem>& done);
    static TransferUndoOutcome performTransferUndo(const std::vector<FileOperations::TransferredItem>& done,
                                                   TransferUndoCheck check, DatabaseManager* database);
    void undoTransfer(const std::shared_ptr<const TransferRun>& run);
    void finishTransferUndo(const std::shared_ptr<const TransferRun>& run, const TransferUndoOutcome& out,
                            const std::optional<UndoManager::Stack>& inverse);
    void registerTransferUndo(UndoManager* manager, const std::shared_ptr<const TransferRun>& run);
    void redoTransfer(const QStringList& sources, const QString& folder, bool move);
    void setTransferring(bool transferring);

    // ---- private: albums ----
    void reloadAlbum(const Album& album);
    void reloadAlbums();
    void applyAlbums(const QList<Album>& albums);
    using AlbumChange = AppStateTypes::AlbumChange;
    void changeAlbums(std::function<AlbumChange(DatabaseManager&)> work, std::function<void(const AlbumChange&)> done);
    void deleteAlbumAfterConfirming(const Album& album, qsizetype count);
    QString uniqueAlbumName(const QString& base) const;
    bool isShownAlbum(qint64 albumID) const;
    std::optional<UndoManager::Stack> undoStackNow() const;
    void removeAlbumRows(const QList<AlbumItem>& rows, const QString& actionName, std::function<void()> removed = {});
    void finishAlbumRowRemoval(const QList<AlbumItem>& rows, const QString& actionName,
                               const std::optional<UndoManager::Stack>& stack);
    void restoreAlbumRows(const QList<AlbumItem>& rows, const QString& actionName);

    // ---- private: files opened from outside ----
    void consumePendingExternalOpen();
    void applyExternalOpen(const std::optional<QString>& target, const std::optional<QStringList>& pending,
                           bool targetShown);

    // ---- private: selection and stepping ----
    void stepViewerBy(int offset);

    // ---- private: application shell ----
    void connectShellSignals();
    void sortAllImages();
    bool visitSelectedViewerItems(const std::function<bool(const ImageRecord&)>& visit, bool* found) const;

    // `samePaths`: the same records in the same order but for their pixel
    // sizes (the pixel-size pass), so the lookup tables stay valid.
    void setImages(ImageRows images, bool samePaths = false);
    // Publishes a listing whose lookups were brought up to date in place.
    void publishImages(ImageRows images, bool samePaths);
    // Puts storage row `row` into the sorted rows where the sort places it.
    void insertSortedRow(qsizetype row);
    // The listed record at storage row `row` replaced by `record` (renamed).
    void replaceListed(qsizetype row, const ImageRecord& record);
    void setDisplayedImages(ImageRows images, bool samePaths = false);
    void setScanning(bool scanning);
    void updateHistoryFlags();
    // The ids of displayedImages as a set, for select all: dropped when the
    // list changes and made again off the main thread.
    void prepareDisplayedIdSet();
    void buildDisplayedIdSet();
    const QSet<QString>& displayedIdSet();

    Dependencies m_deps;
    QPointer<UndoManager> m_undoManager;

    std::optional<QString> m_currentFolder;
    ImageRows m_images;
    ImageRows m_displayedImages;
    QStringList m_subfolders;
    QSet<QString> m_selection;
    bool m_selectionIsAllDisplayed = false;
    std::optional<QSet<QString>> m_displayedIdSet;
    std::shared_ptr<std::atomic<quint64>> m_displayedIdTicket = std::make_shared<std::atomic<quint64>>(0);
    QTimer m_displayedIdTimer;
    QSet<QString> m_selectedFolders;
    std::optional<QString> m_focusedID;
    std::optional<ImageRecord> m_viewerImage;
    std::optional<ViewerEntryAction> m_pendingViewerAction;
    std::optional<ComparePair> m_compareImages;
    bool m_isScanning = false;
    bool m_imagesChangeKeepsFiles = false;
    QString m_searchText;
    SortKey m_sortKey = SortKey::Filename;
    bool m_sortAscending = true;
    QStringList m_recentFolders;
    QStringList m_pinnedFolders;
    QMap<QString, QByteArray> m_pinnedBookmarks;
    QList<Album> m_albums;
    std::optional<Album> m_currentAlbum;
    QList<AlbumItem> m_albumMissingItems;
    int m_albumOfflineCount = 0;
    bool m_isBatchSheetPresented = false;
    bool m_batchStartsWithWatermark = false;
    std::optional<QString> m_watermarkEditorRequest;
    bool m_isVideoCompressSheetPresented = false;
    QStringList m_videoCompressSheetPaths;
    std::optional<QString> m_statusMessage;
    QTimer m_statusTimer;
    ViewMode m_viewMode = ViewMode::Grid;
    double m_thumbnailItemWidth = 120;
    bool m_isInfoPanelVisible = true;
    bool m_isEditingImage = false;
    bool m_infoPanelDefaultVisible = true;
    QStringList m_backStack;
    QStringList m_forwardStack;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    quint64 m_scanGeneration = 0;
    quint64 m_placeSerial = 0;
    std::shared_ptr<DimensionPass> m_dimensionPass;
    FolderWatcher m_folderWatcher;
    QTimer m_autoRefreshTimer;
    bool m_refreshingShownPlace = false;
    bool m_listingKeepsCounts = false;
    QSet<QString> m_pendingSelectionPaths;
    std::optional<QString> m_pendingViewerPath;
    std::optional<QStringList> m_pendingExternalOpen;
    QHash<QString, QString> m_pendingExternalSpellings; // listed path → resolved, of m_pendingExternalOpen
    std::shared_ptr<bool> m_externalOpenWaiting; // items opened from outside being checked
    bool m_reopenAfterExternalOpen = false;      // the start-up folder waits for that check
    std::optional<QString> m_viewerAhead;        // see viewerAhead()
    bool m_viewerAheadLeft = false;              // the person closed it before its folder listed
    std::optional<QString> m_folderAhead;        // see folderAhead()
    int m_viewerReloadToken = 0;
    std::optional<qint64> m_cutChangeCount;
    bool m_isTransferring = false;

    // ---- fields: unlisted names and folder listings ----
    int m_unlistableItemCount = 0;
    std::optional<int> m_folderListingError;
    CancellationToken m_listingToken;

    // ---- fields: clipboard, paste and drop ----
    VolumeLocality m_volumeLocality;
    bool m_isSendingImage = false;

    // ---- fields: file work off the main thread ----
    std::unique_ptr<FileWork> m_fileWork; // changes (transfers, batch undo, album additions), in order
    CancellationToken m_quitting; // long file work stops between two items
    // Quick reads that decide a drop or the opening of a pinned folder; on a
    // hung mount they never return, so the user's next move abandons them.
    std::unique_ptr<FileWork> m_probes;
    std::shared_ptr<bool> m_probeWaiting;
    std::shared_ptr<BatchSwapRun> m_batchSwap;
    int m_trashWorkCount = 0;
    QSet<QString> m_trashingPaths; // on their way to the Trash

    // ---- fields: application shell ----
    bool m_blocksThemeSwitch = false;
    bool m_isShutDown = false;
    // Rows of the displayed videos; reset when displayedImages changes.
    mutable std::optional<std::vector<qsizetype>> m_displayedVideoRows;
    const std::vector<qsizetype>& displayedVideoRows() const;

    // ---- fields: lookups of the lists, built on first use after their paths change ----
    // (100,000 paths take tens of milliseconds: no search keystroke pays
    // for a table nobody reads.)
    const QHash<QString, qsizetype>& imageRowOfPath() const;
    void buildViewerPages() const;
    // Path to the storage row (ImageRows::stored) of its first listed record.
    mutable std::optional<QHash<QString, qsizetype>> m_imageRowOfPath;
    mutable bool m_imagesRepeatPaths = false; // with m_imageRowOfPath: a path listed twice
    // Storage rows of m_images in display order for one sort, before the
    // search filter; reset when a listing comes, mended when a file goes or
    // is renamed.
    struct SortedRows {
        SortKey key;
        bool ascending;
        QList<qsizetype> rows; // shared by every unfiltered display
        // The last search's needle (folded) and the rows it picked, in
        // display order: a longer needle only looks among these.
        QString lastNeedle;
        QList<qsizetype> lastPicked;
    };
    std::optional<SortedRows> m_sortedRows;
    // Case-folded file names by storage row of m_images, made on the first
    // search after a listing.
    std::vector<QString> m_foldedNames;
    mutable bool m_viewerPagesBuilt = false;
    mutable QList<qsizetype> m_viewerRows;               // rows of m_displayedImages that are viewer pages
    mutable QHash<QString, qsizetype> m_viewerPageOfPath; // first page among m_viewerRows

    std::unique_ptr<QThreadPool> m_databaseWriter; // one worker: rows are written in order
    // Header reads wait on the disk more than on a processor: six threads
    // whatever the number of cores.
    std::unique_ptr<QThreadPool> m_pixelReaders;
    // Album loads read the database the state was given, so they must end
    // before the state does: a pool of our own that is waited for.
    std::unique_ptr<QThreadPool> m_albumReaders;
    // Reads and decodes a picture sent to the clipboard.
    std::unique_ptr<QThreadPool> m_pictureReader;
};

// Stored in the settings by these raw values.
QString rawValue(AppState::SortKey key);
QString rawValue(AppState::ViewMode mode);

template <>
struct EnumCases<AppState::SortKey> {
    using E = AppState::SortKey;
    static constexpr std::array all { E::Filename, E::ModifiedAt, E::CreatedAt, E::FileSize, E::Format };
};

template <>
struct EnumCases<AppState::ViewMode> {
    using E = AppState::ViewMode;
    static constexpr std::array all { E::Grid, E::List, E::Details };
};
