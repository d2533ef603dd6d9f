/*
 * Opens pictures in the viewer, the compare view, the watermark editor, the batch sheet or a
 * slideshow, and sets the desktop wallpaper. Records that do not suit the target are dropped
 * first; a request for the interface is then stored in a member and announced by its change
 * signal, so views follow state instead of being called. Work answered later (default application,
 * wallpaper, slideshow) holds a QPointer to the state and checks it before touching a member.
 */
#include "App/State/AppState.h"

#include "App/AppNotifications.h"
#include "App/AppPrompts.h"
#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "App/SlideshowLauncher.h"
#include "Services/FolderScanner.h"
#include "Services/ImageSystemActions.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QPointer>

namespace {

bool isVideoRecord(const ImageRecord& r)
{
    return FolderScanner::isVideoExtension(r.format);
}

} // namespace

void AppState::openViewer(const ImageRecord& record, std::optional<ViewerEntryAction> action)
{
    // Focus moves before the kind is checked, so a file handed to the default application is
    // focused too.
    focus(record.path);
    if (!isViewerItem(record)) {
        openWithDefaultApplication(record);
        return;
    }
    // The viewer reads the action as it opens on the record. It hears of it
    // only once it has moved to the record: told while it still showed
    // another file (a video whose frame was just captured), it would drop it.
    m_pendingViewerAction = action;
    setViewerImage(record);
    Q_EMIT pendingViewerActionChanged();
}

void AppState::openWithDefaultApplication(const ImageRecord& record, std::function<void()> whenNothingOpened)
{
    // The answer comes later, when the desktop has looked for an application.
    QPointer<AppState> self(this);
    // The callback owns a copy of the name and the handler, because the record is only borrowed
    // and may be gone when the answer comes.
    m_deps.desktop->openInDefaultApplication(
        record.path, [self, name = record.filename, told = std::move(whenNothingOpened)] {
            if (!self)
                return;
            if (told)
                told();
            else
                self->showStatus(Localization::format("无法打开：%@", name));
        });
}

void AppState::openMarkup(const ImageRecord& record)
{
    if (isEditableImage(record))
        openViewer(record, ViewerEntryAction::Markup);
}

void AppState::openWatermarkEditor(const ImageRecord& record)
{
    if (!isEditableImage(record))
        return;
    m_watermarkEditorRequest = record.path;
    Q_EMIT watermarkEditorRequestChanged();
}

void AppState::openCompare(const QSet<QString>& ids)
{
    QList<ImageRecord> chosen;
    // Walking the viewable images rather than the set gives the pair a defined order, which a QSet
    // lacks, and drops ids that are not viewable: three ids of which one is not viewable still
    // open a comparison.
    for (const ImageRecord& r : viewableImages()) {
        if (ids.contains(r.path))
            chosen.append(r);
    }
    if (chosen.size() == 2)
        setCompareImages(ComparePair{chosen[0], chosen[1]});
}

void AppState::openBatchSheet(const QSet<QString>& ids, bool withWatermark)
{
    const QList<ImageRecord> viewable = viewableImages();
    // At least one id must be viewable before the selection is touched. This also proves the set
    // is not empty, which the dereference of cbegin() further down relies on.
    if (std::none_of(viewable.cbegin(), viewable.cend(), [&](const ImageRecord& r) { return ids.contains(r.path); }))
        return;
    setSelection(ids);
    if (m_focusedID && !ids.contains(*m_focusedID)) {
        // Prefer the first of the ids in display order.
        std::optional<QString> next;
        for (const ImageRecord& r : std::as_const(m_displayedImages)) {
            if (ids.contains(r.path)) {
                next = r.path;
                break;
            }
        }
        // No match means that none of the ids is displayed; the set's own first element then
        // serves, in no particular order.
        setFocusedID(next ? next : std::optional<QString>(*ids.cbegin()));
    }
    m_batchStartsWithWatermark = withWatermark;
    Q_EMIT batchStartsWithWatermarkChanged();
    setBatchSheetPresented(true);
}

void AppState::openBatchWatermark()
{
    if (m_compareImages)
        return;
    // With the viewer open only its own picture is meant, whatever is selected, and a video there
    // does nothing.
    if (m_viewerImage) {
        if (isImage(*m_viewerImage))
            openBatchSheet({m_viewerImage->path}, true);
        return;
    }
    if (batchTargets().isEmpty())
        return;
    m_batchStartsWithWatermark = true;
    Q_EMIT batchStartsWithWatermarkChanged();
    setBatchSheetPresented(true);
}

void AppState::clearPendingViewerAction()
{
    m_pendingViewerAction.reset();
    Q_EMIT pendingViewerActionChanged();
}

void AppState::setBatchSheetPresented(bool presented)
{
    m_isBatchSheetPresented = presented;
    Q_EMIT isBatchSheetPresentedChanged();
}

void AppState::clearWatermarkEditorRequest()
{
    m_watermarkEditorRequest.reset();
    Q_EMIT watermarkEditorRequestChanged();
}

void AppState::setDesktopWallpaper(const ImageRecord& record)
{
    if (!isImage(record))
        return;
    // The desktop may ask the user first: the answer comes in a later turn.
    const QPointer<AppState> self(this);
    auto answer = [self, filename = record.filename](const std::optional<QString>& error) {
        if (!self || self->m_isShutDown)
            return;
        if (error) {
            self->m_deps.prompts->showWarning(Localization::text("无法设为桌面壁纸"), *error);
            return;
        }
        self->showStatus(Localization::format("已设为桌面壁纸：%@（之后移走或删除这张图，壁纸会恢复默认）", filename));
    };
    if (m_deps.wallpaperSetter)
        m_deps.wallpaperSetter(record.path, std::move(answer));
    else
        ImageSystemActions::setDesktopWallpaper(record.path, this, std::move(answer));
}

// ---------------------------------------------------------------------------
// Slideshow

bool AppState::canStartSlideshow() const
{
    return m_deps.slideshowLauncher && !m_compareImages && !m_isEditingImage && hasViewableImages();
}

bool AppState::isSlideshowRunning() const
{
    return m_deps.slideshowLauncher && m_deps.slideshowLauncher->isRunning();
}

void AppState::startSlideshow()
{
    if (!canStartSlideshow())
        return;
    const QList<ImageRecord> viewable = viewableImages();
    QList<ImageRecord> selected;
    for (const ImageRecord& r : viewable) {
        if (m_selection.contains(r.path))
            selected.append(r);
    }
    // Two or more selected pictures make up the show; with one, or with the viewer open, all
    // viewable ones do. Selecting one of ten therefore still shows ten.
    const QList<ImageRecord>& slides = (!m_viewerImage && selected.size() >= 2) ? selected : viewable;

    std::optional<QString> startID;
    if (!m_viewerImage) {
        if (m_focusedID)
            startID = m_focusedID;
        else if (!selected.isEmpty())
            startID = selected.first().path;
    } else if (isVideoRecord(*m_viewerImage)) {
        // A video does not play in the slideshow: begin at the next image.
        const QList<ImageRecord> items = viewerItems();
        // Becomes true once the video's own position is passed. If no image follows it, startID
        // stays empty and the show begins at index 0.
        bool past = false;
        for (const ImageRecord& r : items) {
            if (past && isImage(r)) {
                startID = r.path;
                break;
            }
            if (r.path == m_viewerImage->path)
                past = true;
        }
    } else {
        startID = m_viewerImage->path;
    }
    int startIndex = 0;
    if (startID) {
        // A start path missing from the slides, such as a focused file outside the selection,
        // leaves the index at 0.
        for (qsizetype i = 0; i < slides.size(); ++i) {
            if (slides[i].path == *startID) {
                startIndex = int(i);
                break;
            }
        }
    }

    AppNotifications::instance().post(AppNotifications::slideshowWillStartName);

    SlideshowLauncher::Request request;
    for (const ImageRecord& r : slides)
        request.paths.append(r.path);
    request.interval = double(m_deps.settingsManager->slideshowInterval());
    // canStartSlideshow does not ask whether a show is running, so that is settled here. The empty
    // check keeps size() - 1 below from giving -1.
    if (m_deps.slideshowLauncher->isRunning() || request.paths.isEmpty())
        return;
    request.startIndex = std::min(startIndex, int(request.paths.size()) - 1);
    request.hint = Localization::text("空格暂停　← / → 切换　Esc 退出");
    QPointer<AppState> self(this);
    request.onFinish = [self](const QString& lastShown) {
        if (!self)
            return;
        // The list may have changed during the show, so the path is looked up again; if it is
        // gone, viewer and focus stay. An open viewer follows the last slide, a closed one is not
        // opened.
        for (const ImageRecord& r : self->viewableImages()) {
            if (r.path != lastShown)
                continue;
            if (self->m_viewerImage)
                self->setViewerImage(r);
            self->focus(r.path);
            return;
        }
    };
    m_deps.slideshowLauncher->start(std::move(request));
}
