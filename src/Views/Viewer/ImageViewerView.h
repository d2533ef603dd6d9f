#pragma once

#include "App/Editor/EditCanvasMapping.h"
#include "App/Viewer/ImageCanvasState.h"
#include "App/Viewer/ViewerKeyMap.h"
#include "Editing/ImageAdjustments.h"
#include "Models/ImageRecord.h"
#include "Services/ViewerImage.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AdjustPanelView;
class AdjustmentPreviewer;
class AlertPresenter;
class AppState;
class CropBarView;
class MarkupOverlayView;
class MarkupToolbarView;
class CropOverlayView;
class EditPrompts;
class EditSaveRunner;
class ExportLog;
class ViewerEditController;
class ImageCanvasView;
class QMenu;
class QPushButton;
class SettingsManager;
class ShareServices;
class ThumbnailCache;
class ViewerBackdrop;
class ViewerCapsule;
class ViewerFocusFrame;
class ViewerKeyFilter;
class ViewerImageLoader;
class ViewerToolbar;
class MediaPlayer;
class VideoEdits;
class VideoPlaybackState;
class VideoPlayerView;
class VideoToolbar;

// The single-file viewer over the browser: the picture on its canvas over
// the themed backdrop, the file's name and place at the top, the toolbar at
// the bottom. It shows the state's viewerImage and follows it as the user
// steps; made once per window, it resets when the viewer closes. While shown
// it takes the window's keys through a ViewerKeyFilter.
class ImageViewerView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ThumbnailCache* thumbnails = nullptr;   // default: the shared cache
        ShareServices* share = nullptr;         // default: the desktop's
        SettingsManager* settings = nullptr;    // default: none (Ctrl is Ctrl)
        const ShellPanes* panes = nullptr;      // which sheets and windows exist
        ViewerImageLoader* images = nullptr;    // default: a decoder of its own
        EditSaveRunner* editSaves = nullptr;    // none: no edit mode starts
        EditPrompts* editPrompts = nullptr;     // default: message boxes of its own
        ExportLog* exportLog = nullptr;         // default: the shared log
        // The video player, made at the first video shown. Default: mpv.
        std::function<std::unique_ptr<MediaPlayer>()> makePlayer;
        // How long a photo stays shown before it is decoded in full: steps
        // quicker than this never pay for a full decode.
        std::chrono::milliseconds fullDecodeDelay{300};
        // How long the keys wait for the player to say whether it can play
        // a clip stepped to: it answers once it has read the file, within a
        // few milliseconds from a local disk; a slower read (a network
        // mount) has them land on the clip meanwhile.
        std::chrono::milliseconds videoAnswerWait{500};
    };

    ImageViewerView(AppState& state, Services services, QWidget* parent = nullptr);
    ~ImageViewerView() override;

    // The `viewer` pane of the main window.
    static ShellPanes::PaneFactory paneFactory();

    // The picture a thumbnail of the grid stands in for is asked at this size.
    static constexpr int decodeMaxPixelSize = 6000;

    ImageCanvasView* canvas() const { return m_canvas; }
    ImageCanvasState& canvasState() { return m_canvasState; }
    ViewerBackdrop* backdrop() const { return m_backdrop; }
    ViewerToolbar* toolbar() const { return m_toolbar; }
    ViewerKeyFilter* keyFilter() const { return m_keys; }
    ViewerFocusFrame* focusFrame() const;
    ViewerEditController& edits() const { return *m_edits; }
    CropOverlayView* cropOverlay() const { return m_cropOverlay; }
    CropBarView* cropBar() const { return m_cropBar; }
    AdjustPanelView* adjustPanel() const { return m_adjustPanel; }
    MarkupOverlayView* markupOverlay() const { return m_markupOverlay; }
    MarkupToolbarView* markupBar() const { return m_markupBar; }
    AdjustmentPreviewer& previewer() const { return *m_previewer; }
    VideoPlaybackState& videoState() const { return *m_video; }
    VideoEdits& videoEdits() const { return *m_videoEdits; }
    VideoPlayerView* videoPlayer() const { return m_playerView; }
    VideoToolbar* videoToolbar() const { return m_videoToolbar; }
    // The column saying the video cannot be played here.
    QWidget* videoFailure() const { return m_videoFailure; }
    const std::optional<ImageRecord>& record() const { return m_record; }
    // The name and position lines as shown (elided to the capsule).
    QString shownName() const;
    QString shownPosition() const;
    bool showsFailure() const;

    // The context menu for the file shown (a new one at every call).
    QMenu* makeContextMenu();
    using MenuPresenter = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setMenuPresenter(MenuPresenter presenter) { m_menuPresenter = std::move(presenter); }

    // Carries out a key command of the viewer.
    void perform(ViewerKeyCommand command);
    ViewerKeyContext keyContext() const;

Q_SIGNALS:
    // A decode or placeholder reached the canvas (tests wait for it).
    void pictureChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void closeDown();
    enum class LoadKind {
        open,   // another file, or the first: its placeholder until decoded
        reload, // the file shown, read again: its old picture until decoded
    };
    void startLoad(LoadKind kind = LoadKind::open);
    void prefetchNeighbours();
    // The canvas's size in device pixels: what the first decode covers.
    QSize fitBox() const;
    // The full decode of the reduced picture on screen, once per load.
    void requestFullPicture();
    void requestPlaceholder(quint64 serial);
    void applyPicture(quint64 serial, const std::shared_ptr<const ViewerImage>& picture, bool reload = false);
    void leaveEditsOverChangedFile();
    void refreshChrome();
    void refreshLoadingChrome();
    // Names the canvas or the video's area, whichever is shown, after the file shown.
    void nameKeyHomes();
    void releaseTrashHold(bool now = false);
    void holdLandingFromMenu(QWidget* part, Qt::FocusReason reason);
    void layoutLayers();
    bool isVideo() const;
    int placeholderPixelSize() const;
    void returnFocusToBrowser();
    // The child the keys go on to from the viewer itself; none keeps them here.
    QWidget* keyHome() const;
    void updateCanvasBackground();
    void buildEditModes();
    void syncEditing();
    // Where the keys go when a mode opens, and back when it closes.
    void focusModeHome();
    void restoreFocusAfterEdit();
    // A save begins and ends: the keys wait outside the mode it will close.
    void handKeysForSave();
    void takeKeysBackAfterSave();
    void reloadShown();
    // An in-place save ended: `standIn` (what the edit made, when there is
    // one) shows until the saved file is decoded.
    void showSavedInPlace(std::shared_ptr<const ViewerImage> standIn);
    void updateAdjustmentPreview();
    void tryConsumePendingViewerAction();
    EditCanvasMapping canvasMapping() const;
    bool isOpaqueFormat() const;
    void buildVideo();
    void followVideo();
    void showVideoPoster(const ImageRecord& record);
    void layoutVideo();
    void refreshVideoChrome();
    // Why the video shown has no picture, as the viewer shows it; empty
    // when there is no such video.
    QString videoFailureText() const;
    // The video shown is still opening, and the keys wait for its player's
    // answer (for a short while at most) before they land on it.
    bool keysAwaitVideo() const;
    // The video shown cannot play (the player's state is this file's, not
    // the one before's, which it keeps until the file is loaded).
    bool videoFailed() const;

    AppState& m_state;
    Services m_services;
    std::unique_ptr<ShareServices> m_ownShare;
    std::unique_ptr<ViewerImageLoader> m_ownImages;
    ImageCanvasState m_canvasState;
    std::optional<ImageRecord> m_record;
    quint64 m_loadSerial = 0;
    quint64 m_pictureSerial = 0; // the load whose picture the canvas shows
    quint64 m_fullRequested = 0;
    // When the shown file was last read again (seconds since 1970).
    std::optional<double> m_reloadStartedAt;
    // An edit was saved over the shown file and read back: the new version
    // the listing brings as the save ends is that one.
    bool m_savedInPlace = false;
    // The page shown before, for the direction of the neighbours decoded ahead.
    std::optional<qsizetype> m_lastPage;

    ViewerBackdrop* m_backdrop = nullptr;
    ImageCanvasView* m_canvas = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_failure = nullptr;
    int m_failureError = 0; // why the shown file's decode failed
    QWidget* m_nameCapsule = nullptr;
    ViewerToolbar* m_toolbar = nullptr;
    VideoPlaybackState* m_video = nullptr;
    VideoEdits* m_videoEdits = nullptr;
    VideoPlayerView* m_playerView = nullptr;
    VideoToolbar* m_videoToolbar = nullptr;
    QWidget* m_videoFailure = nullptr;
    ViewerKeyFilter* m_keys = nullptr;
    std::unique_ptr<AlertPresenter> m_ownEditPrompts;
    ViewerEditController* m_edits = nullptr;
    CropOverlayView* m_cropOverlay = nullptr;
    CropBarView* m_cropBar = nullptr;
    AdjustPanelView* m_adjustPanel = nullptr;
    MarkupOverlayView* m_markupOverlay = nullptr;
    MarkupToolbarView* m_markupBar = nullptr;
    std::unique_ptr<AdjustmentPreviewer> m_previewer;
    bool m_previewing = false;
    std::optional<ImageAdjustments> m_requestedColour;
    QSize m_previewFitted; // the canvas's fitted picture the previewer works for
    QImage m_previewColour;
    MenuPresenter m_menuPresenter;
    QPointer<ViewerFocusFrame> m_focusFrame;
    bool m_wasEditing = false;
    // A step taken while the photo bar had the keys, until the chrome follows it.
    bool m_stepFromBar = false;
    QPointer<QWidget> m_focusBeforeEdit;
    // Where the mode's closing returns the keys, while a save has moved them there.
    std::optional<QPointer<QWidget>> m_focusBeforeSave;
    // Runs while the keys may wait for a video's player to answer.
    QTimer m_videoAnswerWait;
    // The viewer itself took the keys while the video opened: it reads as the file.
    bool m_keysOnViewerWhileOpening = false;
    // The focus of the part with the keys (the picture, the clip's area, the
    // viewer itself) waits while its file goes to the Trash.
    struct TrashHold {
        QString path;
        bool ended = false;
        QPointer<QWidget> part;
    };
    std::optional<TrashHold> m_trashHold;
    CoalescedCall m_chrome{this, [this] { refreshChrome(); }};
};
