#pragma once

#include "App/Viewer/VideoPlaybackState.h"
#include "Editing/EditSaveResult.h"
#include "Services/VideoExporter.h"
#include "Utilities/Cancellation.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class AppState;
class EditSaveRunner;

// The viewer's video edits: a turned copy, a trimmed copy and a captured
// frame, each a new file beside the video written on the edit-save runner.
// A finished edit registers its undo (the new file goes to the Trash), says
// so in the status line and rescans, also after the viewer closed; only a
// video still on screen shows the banner and drops its turns. Main thread.
class VideoEdits : public QObject {
    Q_OBJECT
public:
    // The exporter's two operations; tests stand in for them.
    struct Exporter {
        std::function<EditSaveResult(const QString& source, std::optional<VideoExporter::TimeRange> range,
                                     int quarterTurns, const QString& suffix, std::atomic<double>& progress,
                                     const CancellationToken& token)>
            exportVideo = VideoExporter::exportVideo;
        std::function<EditSaveResult(const QString& source, double seconds, int quarterTurns,
                                     const CancellationToken& token)>
            captureFrame = VideoExporter::captureFrame;
    };

    // How often the progress of an export is shown.
    static constexpr int progressIntervalMilliseconds = 200;

    // Without a runner (`editSaves` null) no edit starts.
    VideoEdits(AppState& state, VideoPlaybackState& video, EditSaveRunner* editSaves, Exporter exporter,
               QObject* parent = nullptr);
    VideoEdits(AppState& state, VideoPlaybackState& video, EditSaveRunner* editSaves, QObject* parent = nullptr);

    bool isAvailable() const { return m_runner != nullptr; }
    // A player, no trimming and no export of this video.
    bool canEditVideo() const;
    bool canCapture() const;

    void saveRotatedVideo();
    // Opens the range picker; a confirmed range is saved as a trimmed copy.
    void trimVideo();
    void exportVideo(std::optional<VideoPlaybackState::TimeRange> range, const QString& suffix,
                     const QString& actionName);
    void captureFrame();

    // The banner's actions on the last file written.
    void markUpOutput();
    void revealOutput();
    void dismissOutput();

Q_SIGNALS:
    // Nothing showed the written file when asked to reveal it.
    void revealFailed(const QString& path);

private:
    AppState& m_state;
    VideoPlaybackState& m_video;
    EditSaveRunner* m_runner;
    Exporter m_exporter;
};
