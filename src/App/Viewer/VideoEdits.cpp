/*
 * Runs exports and frame captures on the runner and, when one ends, reports to the viewer's
 * playback state and to the application state. The source path and the turns are copied at the
 * start; the path later tells whether the video on screen is still the one edited. The playback
 * state is held weakly, as it can go before the work ends, while the application state has to
 * outlive the work. If the source is still shown, the file written becomes the last output, which
 * the banner's actions use.
 */
#include "App/Viewer/VideoEdits.h"

#include <QPointer>

#include "App/AppPrompts.h"
#include "App/State/AppState.h"
#include "Editing/EditSaveRunner.h"
#include "Services/FolderScanner.h"
#include "Services/MediaPlayer.h"
#include "Utilities/Async.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Utilities/DerivedName.h"

#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// Only the undoable text mentions Ctrl+Z, so the status never offers an undo that was not
// registered.
QString savedStatus(const char* undoableKey, const char* plainKey, const QString& output, bool undoable)
{
    const QString name = DisplayName::oneLine(QFileInfo(output).fileName());
    return undoable ? Localization::format(undoableKey, name) : Localization::format(plainKey, name);
}

} // namespace

VideoEdits::VideoEdits(AppState& state, VideoPlaybackState& video, EditSaveRunner* editSaves, Exporter exporter,
                       QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_video(video)
    , m_runner(editSaves)
    , m_exporter(std::move(exporter))
{
}

// An empty Exporter{} is not without functions: its member defaults bind the real VideoExporter
// operations.
VideoEdits::VideoEdits(AppState& state, VideoPlaybackState& video, EditSaveRunner* editSaves, QObject* parent)
    : VideoEdits(state, video, editSaves, Exporter{}, parent)
{
}

bool VideoEdits::canEditVideo() const
{
    return m_runner && m_video.hasPlayer() && !m_video.isTrimming() && !m_video.isExportingCurrent();
}

// Unlike canEditVideo this allows a capture while the same video is being exported.
bool VideoEdits::canCapture() const
{
    return m_runner && m_video.hasPlayer() && !m_video.isTrimming();
}

void VideoEdits::saveRotatedVideo()
{
    // With no turns the copy would show the same picture as the source, so nothing is started.
    if (!canEditVideo() || m_video.quarterTurns() == 0)
        return;
    exportVideo(std::nullopt, DerivedName::suffix(DerivedName::Made::rotated), Localization::text("旋转视频"));
}

void VideoEdits::trimVideo()
{
    if (!canEditVideo())
        return;
    QPointer<VideoEdits> self(this);
    // The completion runs when the user confirms or cancels, perhaps after this object is gone; a
    // cancelled trim brings no range. Trimming has already ended by then.
    m_video.beginTrimming([self](std::optional<VideoPlaybackState::TimeRange> range) {
        if (!self || !range)
            return;
        self->exportVideo(range, DerivedName::suffix(DerivedName::Made::trimmed), Localization::text("修剪视频"));
    });
}

// Does not ask canEditVideo itself; the callers here do so before they come this far. Without a
// range the whole video is exported.
void VideoEdits::exportVideo(std::optional<VideoPlaybackState::TimeRange> range, const QString& suffix,
                             const QString& actionName)
{
    const std::optional<QString> current = m_video.currentPath();
    if (!current || !m_runner)
        return;
    // A copy, since the viewer may move to another video during the export. Progress, end and
    // banner are all matched against it.
    const QString source = *current;
    // A trim carries the preview's turns too.
    const int turns = m_video.quarterTurns();
    std::optional<VideoExporter::TimeRange> exportRange;
    if (range)
        exportRange = VideoExporter::TimeRange{range->start, range->end};

    // Marks the source as exporting before the work is queued, so canEditVideo refuses a second
    // edit of it from here on.
    m_video.beginExport(source);
    // Shared by the work, which writes it, and the ticker, which reads it, so it lives until both
    // have let go. Relaxed order is enough because no other data depends on the number.
    auto progress = std::make_shared<std::atomic<double>>(0.0);
    QPointer<VideoPlaybackState> video(&m_video);
    // The timer goes with the viewer; a later export of this source is
    // told apart by the state itself.
    auto* ticker = new QTimer(&m_video);
    ticker->setInterval(progressIntervalMilliseconds);
    connect(ticker, &QTimer::timeout, &m_video, [video, source, progress] {
        if (video)
            video->updateExport(source, float(progress->load(std::memory_order_relaxed)));
    });
    ticker->start();
    QPointer<QTimer> tick(ticker);

    // The state outlives every viewer: undo, status and rescan happen even
    // when the viewer closed before the export ended.
    AppState* state = &m_state;
    // The function is copied so that the work does not reach through this object, which may be
    // destroyed first.
    auto run = m_exporter.exportVideo;
    m_runner->run(
        [run, source, exportRange, turns, suffix, progress](const CancellationToken& token) {
            return run(source, exportRange, turns, suffix, *progress, token);
        },
        [state, video, tick, source, turns, actionName](const EditSaveResult& result) {
            // The timer is a child of the playback state, so it may already have been deleted with
            // it.
            if (tick)
                tick->deleteLater();
            // Comes before the check for failure, since a failed export must release the source as
            // well.
            if (video)
                video->endExport(source);
            // The absence of an output path is what marks a failure; nothing is then registered,
            // shown as saved or rescanned.
            if (!result.outputPath) {
                state->prompts().showWarning(Localization::text("视频另存失败"),
                                             result.errorMessage.value_or(Localization::text("导出失败。")));
                return;
            }
            const QString output = *result.outputPath;
            const bool undoable = state->registerEditSaveUndo(output, std::nullopt, actionName);
            state->showStatus(savedStatus(TEXT_NOOP("已另存：%@，Ctrl+Z 撤销"), TEXT_NOOP("已另存：%@"), output, undoable));
            // Another video may be on screen by now, and the banner and the turns shown there are
            // not this export's.
            if (video && video->currentPath() == source) {
                video->setLastOutput(output);
                // The turns are now in the new file, so the preview of the source goes back to its
                // own orientation.
                if (turns != 0)
                    video->applyTurns(0);
            }
            state->reload();
        });
}

void VideoEdits::captureFrame()
{
    if (!canCapture())
        return;
    const std::optional<QString> current = m_video.currentPath();
    MediaPlayer* player = m_video.mediaPlayer();
    if (!current || !player)
        return;
    const QString source = *current;
    // Read now, because playback may go on while the work waits. It is the player's own position:
    // shownPosition can give the clip's full length, which is past the start of the last frame.
    const double seconds = player->position();
    // The frame as shown: the preview's turns, from the source itself.
    const int turns = m_video.quarterTurns();
    AppState* state = &m_state;
    QPointer<VideoPlaybackState> video(&m_video);
    auto capture = m_exporter.captureFrame;
    // Seeking and encoding the frame takes a moment: the bar says so at once.
    m_video.beginCapture(source);
    m_runner->run(
        [capture, source, seconds, turns](const CancellationToken& token) {
            return capture(source, seconds, turns, token);
        },
        [state, video, source](const EditSaveResult& result) {
            // As with an export, the mark is removed on failure too.
            if (video)
                video->endCapture(source);
            if (!result.outputPath) {
                state->prompts().showWarning(Localization::text("截帧失败"),
                                             result.errorMessage.value_or(Localization::text("写入图片失败。")));
                return;
            }
            const QString output = *result.outputPath;
            const bool undoable = state->registerEditSaveUndo(output, std::nullopt, Localization::text("截帧"));
            state->showStatus(savedStatus(TEXT_NOOP("已截帧：%@，Ctrl+Z 撤销"), TEXT_NOOP("已截帧：%@"), output, undoable));
            // The preview keeps its turns here, unlike after an export.
            if (video && video->currentPath() == source)
                video->setLastOutput(output);
            state->reload();
        });
}

void VideoEdits::markUpOutput()
{
    const std::optional<QString> output = m_video.lastOutput();
    if (!output || !m_state.viewerImage())
        return;
    AppState* state = &m_state;
    // The new file's record is read off the main thread.
    Async::run(
        this, [path = *output] { return FolderScanner::recordFor(path); },
        [state](const std::optional<ImageRecord>& record) {
            // The viewer may have been closed while the record was read, and must not be opened
            // again by a late answer.
            if (!record || !state->viewerImage())
                return;
            state->openViewer(*record, AppState::ViewerEntryAction::Markup);
            state->reload();
        });
}

void VideoEdits::revealOutput()
{
    const std::optional<QString> output = m_video.lastOutput();
    if (!output)
        return;
    // The callback may arrive after this object is gone, hence the weak pointer; the path is
    // copied because the last output can change meanwhile.
    QPointer<VideoEdits> self(this);
    m_state.revealFiles({*output}, [self, path = *output] {
        if (self)
            Q_EMIT self->revealFailed(path);
    });
}

void VideoEdits::dismissOutput()
{
    m_video.setLastOutput(std::nullopt);
}
