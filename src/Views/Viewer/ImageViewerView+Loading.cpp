// The viewer following the state's record and loading its picture: a
// fitted decode first, the full one when it stays or a zoom needs it, and
// a rewritten file read again with the old picture kept meanwhile.
#include "Views/Viewer/ImageViewerView.h"

#include "App/Editor/ViewerEditController.h"
#include "App/State/AppState.h"
#include "App/Viewer/ViewerToolbarModel.h"
#include "Services/ThumbnailCache.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/Async.h"
#include "Utilities/Localization.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ViewerBackdrop.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <utility>

namespace {

// File times and the wall clock tick apart by up to a scheduler tick.
constexpr double kClockSlackSeconds = 0.05;

bool sameVersion(const ImageRecord& a, const ImageRecord& b)
{
    return a.path == b.path && a.modifiedAt == b.modifiedAt && a.fileSize == b.fileSize;
}

} // namespace

void ImageViewerView::reloadShown()
{
    if (!m_record || isVideo())
        return;
    // Any version of the file written before now is what this load reads.
    m_reloadStartedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    m_services.images->evict(m_record->path);
    startLoad(LoadKind::reload);
}

void ImageViewerView::leaveEditsOverChangedFile()
{
    // Work drawn over the old picture would be saved over another one. Our
    // own save ends its mode itself.
    if (!m_edits->isEditing() || m_canvasState.isSaving())
        return;
    if (m_canvasState.isCropping())
        m_edits->cancelCrop();
    if (m_canvasState.isAdjusting())
        m_edits->exitAdjustMode();
    if (m_canvasState.isMarkingUp())
        m_edits->exitMarkupMode();
    m_state.showStatus(Localization::text("文件已在别处更改"));
}

// ---- following the state ----

void ImageViewerView::follow()
{
    const std::optional<ImageRecord>& record = m_state.viewerImage();
    if (!record) {
        if (m_record)
            closeDown();
        return;
    }
    const bool changed = !m_record || !sameVersion(*m_record, *record);
    if (m_record && m_record->path != record->path) {
        QWidget* keys = QApplication::focusWidget();
        m_stepFromBar = keys && m_toolbar->isAncestorOf(keys);
    }
    // The same file with new content: written by another program, or by an
    // in-place save the canvas has already read back.
    const bool rewritten = changed && m_record && m_record->path == record->path && !isVideo();
    const bool readAlready = rewritten
                             && (std::exchange(m_savedInPlace, false)
                                 || (m_reloadStartedAt && record->modifiedAt < *m_reloadStartedAt - kClockSlackSeconds));
    m_record = record;
    m_backdrop->setRecord(record);
    m_toolbar->setPath(record->path);
    if (rewritten && !readAlready) {
        leaveEditsOverChangedFile();
        reloadShown();
    } else if (changed && !rewritten) {
        startLoad();
    }
    followVideo();
    refreshChrome();
    tryConsumePendingViewerAction();
}

void ImageViewerView::closeDown()
{
    ++m_loadSerial;
    m_record.reset();
    m_lastPage.reset();
    m_services.images->close();
    m_canvas->clear();
    followVideo();
    m_backdrop->setRecord(std::nullopt);
    m_canvasState.setCropping(false);
    m_canvasState.setAdjusting(false);
    m_canvasState.setMarkingUp(false);
    m_canvasState.setLoading(false);
    m_canvasState.setLoadFailed(false);
    if (m_state.isEditingImage())
        m_state.setEditingImage(false);
    if (m_state.pendingViewerAction())
        m_state.clearPendingViewerAction();
    refreshChrome();
    refreshLoadingChrome();
}

// ---- loading ----

void ImageViewerView::startLoad(LoadKind kind)
{
    const quint64 serial = ++m_loadSerial;
    if (kind == LoadKind::open)
        m_reloadStartedAt.reset();
    m_canvasState.setLoadFailed(false);
    prefetchNeighbours();
    if (isVideo()) {
        m_canvas->clear();
        m_canvasState.setLoading(false);
        refreshLoadingChrome();
        return;
    }
    const ViewerImageKey key = ViewerImageKey::of(*m_record);
    const QSize box = fitBox();
    // The file's own older picture stays until the new one is there.
    const bool keepShown = kind == LoadKind::reload && m_canvas->phase() == ImageCanvasView::Phase::picture;
    auto apply = [this, serial, keepShown](const ViewerImageLoader::Image& picture) {
        applyPicture(serial, picture, keepShown);
    };
    if (ViewerImageLoader::Image kept = m_services.images->cached(key, box)) {
        // Decoded ahead: shown in this very turn. The loader still learns
        // which picture is on screen, and brings the full one when asked.
        apply(kept);
        m_services.images->show(key, this, apply, box);
        refreshLoadingChrome();
        return;
    }
    m_canvasState.setLoading(true);
    // Never the previous file's picture under this file's name.
    if (!keepShown)
        requestPlaceholder(serial);
    m_services.images->show(key, this, apply, box);
    refreshLoadingChrome();
}

void ImageViewerView::prefetchNeighbours()
{
    const AppState::ViewerPosition position = m_state.viewerPosition();
    if (!position.index) {
        m_services.images->prefetch({});
        return;
    }
    const qsizetype page = *position.index;
    const int direction = m_lastPage && page < *m_lastPage ? -1 : 1;
    m_lastPage = page;
    auto keyAt = [this](qsizetype at) -> std::optional<ViewerImageKey> {
        const std::optional<ImageRecord> r = m_state.viewerItemAt(at);
        if (!r || !AppState::isImage(*r))
            return std::nullopt;
        return ViewerImageKey::of(*r);
    };
    m_services.images->prefetch(ViewerImageLoader::neighbours(keyAt(page - 1), keyAt(page + 1), direction),
                                fitBox());
}

QSize ImageViewerView::fitBox() const
{
    // The canvas in device pixels; before its first layout, the window's.
    QSize size = m_canvas->viewport()->size();
    if (size.isEmpty() || !m_canvas->isVisible())
        size = window()->size().expandedTo(size);
    return (QSizeF(size) * m_canvas->devicePixelRatioF()).toSize();
}

void ImageViewerView::requestFullPicture()
{
    if (m_fullRequested == m_loadSerial || !m_canvas->picture() || !m_canvas->picture()->isReduced())
        return;
    m_fullRequested = m_loadSerial;
    m_services.images->requestFull();
}

void ImageViewerView::requestPlaceholder(quint64 serial)
{
    const ImageRecord record = *m_record;
    const int side = placeholderPixelSize();
    auto show = [this, record, side](const QImage& thumbnail) {
        const QSizeF size = ViewerToolbarModel::placeholderSize(record.width, record.height, thumbnail.size(), side,
                                                                decodeMaxPixelSize);
        m_canvas->showPlaceholder(thumbnail, size);
        Q_EMIT pictureChanged();
    };
    // The grid's thumbnail in memory: shown in this very turn.
    if (const std::optional<QImage> thumbnail = m_services.thumbnails->memoryOnly(record.path, record.modifiedAt, side)) {
        show(*thumbnail);
        return;
    }
    m_canvas->clear();
    // On disk, looked up off the main thread; never decoded for this.
    Async::whenReady(this, m_services.thumbnails->cachedOnlyAsync(record.path, record.modifiedAt, side),
                     [this, serial, show](const std::optional<QImage>& thumbnail) {
                         if (serial != m_loadSerial || !thumbnail || !m_canvasState.isLoading()
                             || m_canvas->phase() == ImageCanvasView::Phase::picture)
                             return;
                         show(*thumbnail);
                     });
}

void ImageViewerView::applyPicture(quint64 serial, const std::shared_ptr<const ViewerImage>& picture, bool reload)
{
    if (serial != m_loadSerial)
        return;
    if (!picture && m_pictureSerial == serial && m_canvas->phase() == ImageCanvasView::Phase::picture) {
        // The full decode failed where the fitted one worked (the file may be
        // half rewritten): keep what is shown; a finished rewrite reloads it.
        return;
    }
    if (!picture) {
        // Nothing of another file, nor of this one's placeholder, stays.
        m_canvas->clear();
        m_failureError = m_record ? m_services.images->failureError(ViewerImageKey::of(*m_record)) : 0;
        m_canvasState.setLoading(false);
        m_canvasState.setLoadFailed(true);
    } else {
        if (picture == m_canvas->picture())
            return;
        if (reload)
            m_canvas->replacePicture(picture);
        else
            m_canvas->showPicture(picture);
        m_pictureSerial = serial;
        m_canvasState.setLoading(false);
        if (picture->isReduced()) {
            if (m_canvas->needsFullPicture())
                requestFullPicture();
            QTimer::singleShot(m_services.fullDecodeDelay, this, [this, serial] {
                if (serial == m_loadSerial)
                    requestFullPicture();
            });
        }
    }
    Q_EMIT pictureChanged();
}
