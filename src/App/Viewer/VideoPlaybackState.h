#pragma once

#include "App/Viewer/TimelineKeys.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class MediaPlayer;

// What the viewer's video bars show and change for the video on screen: the
// player, the playback rate, the turned preview, the trimming range and the
// bookkeeping of a running export. One per viewer; main thread only. A
// setter given the value it holds stays silent.
class VideoPlaybackState : public QObject {
    Q_OBJECT
public:
    // The choices of the rate menu, in order; 1 is the default.
    static constexpr std::array<float, 9> rates{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f};

    // A range of the video in seconds from the start of playback.
    struct TimeRange {
        double start = 0;
        double end = 0;
        bool operator==(const TimeRange&) const = default;
    };
    // Called on the main thread with the confirmed range, or none when the
    // trimming was cancelled.
    using TrimCompletion = std::function<void(std::optional<TimeRange>)>;
    enum class TrimHandle { start, end };

    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
    // The player is made at the first video loaded.
    explicit VideoPlaybackState(PlayerFactory makePlayer, QObject* parent = nullptr);
    ~VideoPlaybackState() override;

    // The player object, once made (it outlives the files it plays; one
    // that can play nothing is replaced at the next video).
    MediaPlayer* mediaPlayer() const { return m_player.get(); }
    // A video is loaded and not found unplayable: the playback controls work.
    bool hasPlayer() const { return m_hasPlayer; }
    // The file loaded last cannot be played here.
    bool loadFailed() const { return m_loadFailed; }
    // Why no file can play at all (the player's library is missing), for the
    // user; empty when the player works or was never made.
    QString unavailableReason() const;
    // Where the playhead shows (0 without a player): the clip's length once
    // its last frame is on screen, however it got there (played to the end,
    // sent to the end or to the last frame), as the length is shown.
    double shownPosition() const;
    // The file was read and shows (turns applied).
    bool isReady() const { return m_isReady; }
    // A video is loading and the player has not said yet whether it can
    // play it (it answers once it has read the file).
    bool isOpening() const { return m_currentPath && m_hasPlayer && !m_isRead && !m_isReady && !m_loadFailed; }
    float rate() const { return m_rate; }
    int quarterTurns() const { return m_quarterTurns; }
    bool isTrimming() const { return m_isTrimming; }
    std::optional<float> exportProgress() const { return m_exportProgress; }
    const std::optional<QString>& exportingPath() const { return m_exportingPath; }
    const std::optional<QString>& lastOutput() const { return m_lastOutput; }
    void setLastOutput(const std::optional<QString>& path);
    const std::optional<QString>& currentPath() const { return m_currentPath; }
    // An export of the file on screen runs.
    bool isExportingCurrent() const;

    // The video at `path`, or none. Loading what is loaded changes nothing;
    // anything else resets the turns, the trimming and the last output but
    // keeps the rate and an export of another file.
    void load(const std::optional<QString>& path);
    void togglePlayPause();
    void pause();
    void setRate(float rate);
    void applyTurns(int turns);

    // Trimming: opens the range picker over the whole video (false, and the
    // completion is never called, without a player, before the length is
    // known or while trimming). The range always keeps at least one frame
    // and playback stays inside it.
    bool beginTrimming(TrimCompletion completion);
    const TimeRange& trimRange() const { return m_trimRange; }
    TrimHandle activeTrimHandle() const { return m_activeHandle; }
    void setActiveTrimHandle(TrimHandle handle);
    // Moves one end, kept inside the video and a frame from the other end;
    // the picture shows the moved end.
    void setTrimStart(double seconds);
    void setTrimEnd(double seconds);
    // Moves the active end by whole frames.
    void nudgeTrimHandle(int frames);
    // A trim handle's page, in seconds.
    static constexpr double trimPageStep = 10;
    // Moves the active end by a key's step (TimelineKeys): a frame, a
    // second, a page or to the clip's start or end, held as setTrimStart
    // and setTrimEnd hold it, so the range never turns inside out.
    void stepTrimHandle(TimelineKeys::Step step);
    void confirmTrimming();
    void cancelTrimming();

    // Export bookkeeping, by the export's source.
    void beginExport(const QString& source);
    void updateExport(const QString& source, float progress);
    void endExport(const QString& source);

    // Frame captures under way, by source (several may run at once).
    void beginCapture(const QString& source);
    void endCapture(const QString& source);
    // A capture of the file on screen runs.
    bool isCapturingCurrent() const;

Q_SIGNALS:
    // Any of the published values above changed.
    void changed();
    // Position, pause or length of the playing file changed.
    void playbackChanged();

private:
    void onReadable();
    void onLoaded();
    void onUnplayable();
    void onPlaybackChanged();
    void finishTrimming(std::optional<TimeRange> range);
    double minimumTrimLength() const;

    PlayerFactory m_makePlayer;
    std::unique_ptr<MediaPlayer> m_player;
    bool m_hasPlayer = false;
    bool m_loadFailed = false;
    bool m_isReady = false;
    bool m_isRead = false;
    float m_rate = 1.0f;
    int m_quarterTurns = 0;
    bool m_isTrimming = false;
    TimeRange m_trimRange;
    TrimHandle m_activeHandle = TrimHandle::start;
    TrimCompletion m_trimCompletion;
    std::optional<float> m_exportProgress;
    std::optional<QString> m_exportingPath;
    QStringList m_capturing;
    std::optional<QString> m_lastOutput;
    std::optional<QString> m_currentPath;
};
