/*
 * Declares the single object that holds what the main window shows and the operations that change
 * it. Views read the state through const getters and call methods to change it; a signal without
 * arguments then tells them to read again. Records are copied between the lists and the viewer,
 * and selection and focus refer to them by path. Slow work runs on worker threads and is checked
 * against the current folder or album before it is applied. Undo steps are registered with an undo
 * manager that is set from outside and may be absent.
 */
#pragma once

#include "App/FolderWatcher.h"
#include "App/UndoManager.h"
#include "Models/Album.h"
#include "Models/AlbumItem.h"
#include "Models/ImageRecord.h"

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

#include <functional>
#include <memory>
#include <optional>

// Forward declarations keep these headers out of the files that include this one; the members
// below need only pointers to the types.
class AppPrompts;
class DatabaseManager;
class DesktopServices;
class QSettings;
class SettingsManager;
class QThreadPool;

// The state of the main window: the folder shown, its files, the filtered and
// sorted list, selection and focus, history, recent and pinned folders, the
// viewer and sheet requests and the status line. Main thread only.
class AppState : public QObject {
    Q_OBJECT
public:
    enum class SortKey { Filename, ModifiedAt, CreatedAt, FileSize, Format };
    enum class ViewMode { Grid, List, Details };
    enum class ViewerEntryAction { Markup, FlipHorizontal, FlipVertical };

    // Equality covers the whole records and their sides, not just the paths: the same two images
    // swapped make a different pair.
    struct ComparePair {
        ImageRecord left;
        ImageRecord right;
        bool operator==(const ComparePair&) const = default;
    };

    // One file of a batch whose result took the place of the original. For photo.png turned into
    // photo.jpg, `original` is the path of the former and `output` that of the latter.
    struct ReplacedFile {
        QString original;
        QString output;
        // Where the original now lies in the Trash. A path equal to `original` means the place is
        // unknown, and the file is then left out of the undo.
        QString trashedOriginal;
    };

    // What a background result belongs to.
    struct BrowseSource {
        // Decides which of the two fields below counts.
        enum class Kind { Folder, Album } kind = Kind::Folder;
        QString folder;
        qint64 albumID = 0;
        bool operator==(const BrowseSource& o) const
        {
            // Only the field that belongs to the kind is compared: two sources of kind Album with
            // ID 7 are equal even if their `folder` differs.
            return kind == o.kind && (kind == Kind::Folder ? folder == o.folder : albumID == o.albumID);
        }
    };

    using PixelSizeReader = std::function<std::optional<QSize>(const QString& path)>;
    using ImageRowWriter = std::function<void(const QList<ImageRecord>& records)>;

    // What the state object works with, handed over once at construction. The pointers do not own
    // their objects, and the required ones are used without a null check, so they must be set and
    // must stay valid as long as they are used.
    struct Dependencies {
        QSettings* settings = nullptr;          // the user defaults; required
        SettingsManager* settingsManager = nullptr; // the settings store; required
        DatabaseManager* database = nullptr;    // the library database; required
        DesktopServices* desktop = nullptr;     // required
        AppPrompts* prompts = nullptr;          // required
        // Copied into each read and called from several workers at once, up to
        // maxPixelSizeReaders, so it must be thread-safe. When it is empty or returns none, the
        // size stays missing.
        PixelSizeReader pixelSizeReader;        // header reads; runs on worker threads
        // Called on the database writer's thread with its own copy of the rows, so it must not
        // touch the state object.
        ImageRowWriter imageRowWriter;          // default: the database's upsert
        std::optional<QString> picturesFolder;  // default: the XDG Pictures folder
        bool restoreLastFolder = true;
    };

    explicit AppState(Dependencies dependencies, QObject* parent = nullptr);
    // Defined in the .cpp file because m_databaseWriter is a unique_ptr to a type that is
    // incomplete here, and deleting it needs the full type.
    ~AppState() override;

    static QString rawValue(SortKey key);
    static std::optional<SortKey> sortKeyFromRawValue(const QString& raw);
    static QString title(SortKey key);
    static QString rawValue(ViewMode mode);
    static std::optional<ViewMode> viewModeFromRawValue(const QString& raw);

    // ---- published state ----
    const std::optional<QString>& currentFolder() const { return m_currentFolder; }
    // The getters that return references show the live member. Copy the value before calling
    // anything that may change it: a reload can replace the list while a loop is still running
    // over it.
    const QList<ImageRecord>& images() const { return m_images; }
    // Holds its own copies of the records, so a change to a record has to be made here and in
    // images().
    const QList<ImageRecord>& displayedImages() const { return m_displayedImages; }
    // Full paths, as in selectedFolders().
    const QStringList& subfolders() const { return m_subfolders; }
    // Paths of the selected records, spelled as in ImageRecord::path; folders are kept apart in
    // selectedFolders().
    const QSet<QString>& selection() const { return m_selection; }
    const QSet<QString>& selectedFolders() const { return m_selectedFolders; }
    const std::optional<QString>& focusedID() const { return m_focusedID; }
    // A copy of the record, not a position in a list, so it does not follow later changes to the
    // lists by itself.
    const std::optional<ImageRecord>& viewerImage() const { return m_viewerImage; }
    const std::optional<ViewerEntryAction>& pendingViewerAction() const { return m_pendingViewerAction; }
    const std::optional<ComparePair>& compareImages() const { return m_compareImages; }
    bool isScanning() const { return m_isScanning; }
    const QString& searchText() const { return m_searchText; }
    SortKey sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_sortAscending; }
    const QStringList& recentFolders() const { return m_recentFolders; }
    const QStringList& pinnedFolders() const { return m_pinnedFolders; }
    const QMap<QString, QByteArray>& pinnedBookmarks() const { return m_pinnedBookmarks; }
    const QList<Album>& albums() const { return m_albums; }
    // Can be set together with currentFolder(); code that asks what is shown has to test the album
    // first, as reloadSelecting() does.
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
    // Only a change of this number matters, not its value. It goes up when the file under the
    // viewer's path was exchanged, which the path itself cannot show.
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
    // The default has no change signal of its own, unlike the visibility set above.
    void setInfoPanelDefaultVisible(bool visible);
    void setSelection(const QSet<QString>& ids);
    void setSelectedFolders(const QSet<QString>& folders);
    void setFocusedID(const std::optional<QString>& id);
    void setViewerImage(const std::optional<ImageRecord>& record);
    void setCompareImages(const std::optional<ComparePair>& pair);

    // Not owned. Null is allowed: the edit and batch operations still do their file work then, but
    // register no undo.
    void setUndoManager(UndoManager* manager) { m_undoManager = manager; }
    UndoManager* undoManager() const { return m_undoManager; }

    // ---- derived lists ----
    QList<ImageRecord> viewableImages() const;
    QList<ImageRecord> viewerItems() const;
    bool isFiltering() const;
    std::optional<ImageRecord> focusedImage() const;
    QList<ImageRecord> batchTargets() const;
    QList<ImageRecord> videoCompressTargets() const;
    QStringList albumTargets() const;
    std::optional<ImageRecord> singleImageTarget() const;
    bool canOpenBatchWatermark() const;
    bool canCompareSelection() const;
    // None when there is no source to name. Background work keeps the value it started with and
    // compares it with this one before it applies a result.
    std::optional<BrowseSource> currentSource() const;

    // ---- folder browsing ----
    void reload();
    void openFolder();
    void navigateTo(const QString& folder);
    void setFolder(const QString& folder);
    bool navigateToTypedPath(const QString& text);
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
    // Call it after the files were replaced: it also moves the album entries to the new paths, and
    // does so even when it returns false. False means no undo manager, or no original with a known
    // place in the Trash.
    bool registerBatchReplaceUndo(const QList<ReplacedFile>& files);

    // ---- clipboard, paste and drop ----

    // ---- albums ----

    // ---- viewer, compare, slideshow and sheets ----

    // ---- files opened from outside ----

    // ---- selection and stepping ----
    void selectAll();
    std::optional<QString> typeSelect(const QString& text, bool includeFolders);
    void showNextImage();
    void showPreviousImage();
    void jumpTo(int index);

    // ---- status line ----
    void showStatus(const QString& text);

    static constexpr int statusMilliseconds = 3000;
    static constexpr int autoRefreshMilliseconds = 600;
    // Limits the reads of one pass. Reads of a cancelled pass may still be ending while a new one
    // starts its own.
    static constexpr int maxPixelSizeReaders = 6;
    // Sizes are gathered for longer than this before the lists are replaced, so that a large
    // folder does not redraw for each file. What is left over is applied when the pass ends.
    static constexpr int dimensionPublishMilliseconds = 500;

Q_SIGNALS:
    // The change signals carry no value; receivers call the getter. The member must therefore be
    // set before its signal is emitted.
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
    // Emitted for new content under an unchanged path, when viewerImageChanged() would have
    // nothing to tell.
    void viewerReloadTokenChanged();
    void isTransferringChanged();
    // A folder scan's result was applied (tests and benchmarks wait on it).
    void scanApplied();
    // A pixel-size pass ended without being cancelled.
    void dimensionPassFinished();

private:
    // Defined in AppState+Dimensions.cpp; a shared_ptr can hold the incomplete type here.
    struct DimensionPass;

    void loadStoredPreferences();
    void restoreLastFolder();
    void applyFilterAndSort();
    QList<ImageRecord> keepingKnownSizes(const QList<ImageRecord>& fresh) const;
    void applyScanResult(const QString& folder, QList<ImageRecord> records, QStringList folders);
    void applyPendingSelection(const QStringList& folders);
    void recordRecentFolder(const QString& folder);
    void scheduleAutoRefresh();
    // Cancels the pass before it, so at most one pass is current. With no sizes missing it still
    // ends with dimensionPassFinished(), in a later turn of the event loop.
    void fillDimensionsInBackground(const BrowseSource& source);
    // Needs a path that is not yet started: it takes the next one without checking the range.
    void startNextPixelRead(const std::shared_ptr<DimensionPass>& pass);
    void pixelReadFinished(const std::shared_ptr<DimensionPass>& pass, const QString& path,
                           std::optional<QSize> size);
    // Stores the rows only if the source is still shown, but emits dimensionPassFinished() either
    // way.
    void finishDimensionPass(const std::shared_ptr<DimensionPass>& pass);
    // Does nothing for an empty batch or when `source` is no longer the one shown, so sizes never
    // land in another folder's list.
    void applyDimensions(const QHash<QString, QSize>& batch, const BrowseSource& source);
    // Drops the pass without emitting dimensionPassFinished(); sizes that were gathered but not
    // yet applied are lost and have to be read again.
    void cancelDimensionPass();

    void savePinnedFolders();

    // ---- private: trash, rename and new folder ----
    void trash(const QStringList& paths, bool alreadyConfirmed);
    // What the undo of a trash puts back: the files, their album rows and
    // their image rows with the export log.
    struct TrashUndo;
    void undoTrash(const std::shared_ptr<const TrashUndo>& undo);
    void removeFromList(const QSet<QString>& paths);
    void mendAfterRemoval(int displayedIndex, bool viewerShowedRemoved, int viewerIndex);
    void rename(const ImageRecord& record, const QString& name);
    void performRename(const QString& path, const QString& name);
    void performCreateFolder(const QString& folder, const QString& name);
    void undoCreateFolder(const QString& folder);
    // Runs database work on the row writer, after every write queued before.
    void writeRows(std::function<void(DatabaseManager&)> work);

    // ---- private: edit-save and batch-replace undo ----
    struct FileSwap {
        // The file now in place, which goes to the Trash first.
        QString remove;
        // Where the other version comes back to. It can differ from `remove`, for example when a
        // batch changed the extension.
        QString restoreTo;
        // The place in the Trash from which it comes back. Each swap produces a new one for the
        // file it removed, so an inverse step cannot reuse the old value.
        QString restoreFrom;
    };
    // Reloads what is shown and has these files selected afterwards. In a folder only the paths
    // directly inside it are kept; in an album all of them are.
    void reloadSelecting(const QStringList& paths);
    void swapEditedFile(const QString& at, const QString& withTrashed, const QString& actionName, bool undoing);
    void undoCopySave(const QString& copy, const QString& actionName);
    // Undo passes the swaps of the batch, redo the inverse swaps of the files that worked. If 2 of
    // 10 files failed in the undo, the redo covers 8.
    void performBatchSwap(const QList<FileSwap>& swaps, bool undoing);
    void bumpViewerReloadToken();

    // ---- private: clipboard, paste and drop ----

    // ---- private: albums ----

    // ---- private: viewer, compare, slideshow and sheets ----

    // ---- private: files opened from outside ----

    void setImages(QList<ImageRecord> images);
    void setDisplayedImages(QList<ImageRecord> images);
    void setScanning(bool scanning);
    void updateHistoryFlags();

    Dependencies m_deps;
    // Becomes null by itself when the manager is destroyed, so test it before each use, again in
    // calls that were put off to a later turn.
    QPointer<UndoManager> m_undoManager;

    std::optional<QString> m_currentFolder;
    QList<ImageRecord> m_images;
    QList<ImageRecord> m_displayedImages;
    QStringList m_subfolders;
    QSet<QString> m_selection;
    QSet<QString> m_selectedFolders;
    std::optional<QString> m_focusedID;
    std::optional<ImageRecord> m_viewerImage;
    std::optional<ViewerEntryAction> m_pendingViewerAction;
    std::optional<ComparePair> m_compareImages;
    bool m_isScanning = false;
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
    // The current pass, or null when none is under way. The callbacks of its reads share
    // ownership, so a cancelled pass lives on until the last of them is done.
    std::shared_ptr<DimensionPass> m_dimensionPass;
    FolderWatcher m_folderWatcher;
    QTimer m_autoRefreshTimer;
    // Written before a reload and meant for the list that the reload brings. A later request
    // replaces the set instead of adding to it.
    QSet<QString> m_pendingSelectionPaths;
    std::optional<QString> m_pendingViewerPath;
    // Resolved paths of the files opened from outside, in the order given. None means nothing is
    // waiting; the value is taken out once and cleared, and opening a folder clears it too.
    std::optional<QStringList> m_pendingExternalOpen;
    int m_viewerReloadToken = 0;
    std::optional<qint64> m_cutChangeCount;
    bool m_isTransferring = false;

    // ---- fields: trash, rename and new folder ----

    // ---- fields: clipboard, paste and drop ----

    // ---- fields: albums, viewer and sheets ----

    std::unique_ptr<QThreadPool> m_databaseWriter; // one worker: rows are written in order
};
