#pragma once

#include "Platform/MpvLibrary.h"
#include "Services/MediaPlayer.h"
#include "Services/VideoOrientation.h"
#include "Utilities/Cancellation.h"

#include <QObject>

#include <atomic>
#include <memory>

class ReadOnlyFile;

// The media player on libmpv. Files are opened by us (ReadOnlyFile) and
// checked by MediaInput first, off the main thread; mpv then reads them
// through their descriptor path and only with the FFmpeg demuxer of the
// playable containers, never another file or the network. The picture is
// turned by our own filter chain built from the stream's display matrix and
// the turns asked for. mpv's events are drained on the main thread, which
// asks mpv for nothing it has to wait for while mpv is busy (opening the
// file, the decoder, the sound output): settings go asynchronously, and
// what it reads comes with the events or as an answer to an asynchronous
// question.
//
// Pictures come out of a render context that a view makes on handle() and
// frees on aboutToShutDown() before the player goes. Video starts only
// while one is attached: mpv cannot show a picture without it.
//
// libmpv is opened and the handle started on a thread of its own (a second
// or more the first time); the main thread never waits for it. What is
// asked for meanwhile (a file, speed, volume, turns) goes on once it has
// started: startedPlayer() then, or unplayable() for the file waiting when
// it cannot start.
class MpvPlayer : public MediaPlayer {
    Q_OBJECT
public:
    struct Options {
        // No sound output (tests, CI without a sound server).
        bool silent = false;
        // The shared library opened at the first player.
        QByteArray library = MpvLibrary::defaultName;
    };

    // Opens the library on the players' start thread now, so the first
    // video does not wait for it; a player made meanwhile starts once it is
    // open. Returns at once. A failure is kept as a player's would be.
    static void loadLibraryAhead(const QByteArray& library = MpvLibrary::defaultName);

    explicit MpvPlayer(Options options, QObject* parent = nullptr);
    explicit MpvPlayer(QObject* parent = nullptr) : MpvPlayer(Options{}, parent) {}
    ~MpvPlayer() override;

    // Made and started; false while starting, and when libmpv could not be
    // loaded or could not start (nothing plays, unavailableReason() says why).
    bool isValid() const { return m_mpv != nullptr; }
    bool isStarting() const { return m_starting; }
    mpv_handle* handle() const { return m_mpv; }
    // The library behind handle(); null when it could not be loaded.
    const MpvLibrary* library() const { return m_lib; }
    QString unavailableReason() const override { return m_unavailableReason; }
    // A view made (true) or freed (false) its render context on handle().
    void setRenderAttached(bool attached);
    bool isRenderAttached() const { return m_renderAttached; }

    // The shown picture's size after the turns (empty without video).
    QSize videoSize() const { return m_videoSize; }

    void load(const QString& path) override;
    void unload() override;
    void play() override;
    void pause() override;
    bool isPaused() const override { return m_paused; }
    bool isAtEnd() const override { return m_atEnd; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    double frameDuration() const override;
    void seek(double seconds) override;
    void setSpeed(double speed) override;
    double speed() const override { return m_speed; }
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void setMuted(bool muted) override;
    bool isMuted() const override { return m_muted; }
    bool setTurns(int turns) override;
    int turns() const override { return m_turns; }
    void setLoopRange(std::optional<std::pair<double, double>> range) override;

    struct Start;

Q_SIGNALS:
    // The handle is ready (isValid()): views make their render context now.
    void startedPlayer();
    // The handle is about to be destroyed: free render contexts now.
    void aboutToShutDown();
    // The shown picture's size changed.
    void videoSizeChanged();

private:
    struct Opened;
    void started();
    void opened(quint64 generation, const std::shared_ptr<Opened>& result);
    void proceedWithFile();
    void startFile();
    bool applyChain(int turns);
    void drain();
    bool handleEvent(const mpv_event& event);
    void settleSeek();
    void setVideoSize(QSize size);
    void failCurrent();

    Options m_options;
    const MpvLibrary* m_lib = nullptr;
    mpv_handle* m_mpv = nullptr;
    QString m_unavailableReason;
    std::shared_ptr<Start> m_start;
    bool m_starting = false;
    std::atomic_bool m_drainQueued{false};
    bool m_renderAttached = false;
    bool m_renderWasLost = false;

    // Closes a file on a thread of its own: on a mount that went away,
    // close() may wait for ever (the file system flushes at close).
    struct CloseAside {
        void operator()(ReadOnlyFile* file) const;
    };
    // The file on screen, held open until the next load.
    std::unique_ptr<ReadOnlyFile, CloseAside> m_file;
    quint64 m_generation = 0;
    CancellationToken m_readToken;
    bool m_reading = false;       // MediaInput reads the file
    bool m_startPending = false;  // read, waiting for a render context
    bool m_awaitingFirstRestart = false;
    // The file whose first start is being checked (answers to older
    // questions are dropped), and whether it has a video track.
    quint64 m_restartSerial = 0;
    bool m_restartHasVideo = false;
    int m_loadfiles = 0;
    int m_starts = 0;
    std::optional<qint64> m_currentEntry;
    std::optional<DisplayMatrix> m_matrix;
    int m_turns = 0;

    bool m_paused = true;
    bool m_atEnd = false;
    double m_position = 0;
    // Paused by pause(), sought while paused, or sought and not yet played
    // from: mpv's reports of the position are late and leave it.
    bool m_positionHeld = false;
    // A seek sent and not yet played from: its reply and the restart after
    // it end the hold on the position it set.
    quint64 m_seekSerial = 0;
    bool m_seekSettling = false;
    bool m_seekAnswered = false;
    // pause() asks for a playbackChanged() of its own.
    bool m_reportPending = false;
    double m_duration = 0;
    double m_fps = 0;
    double m_speed = 1;
    double m_volume = 100;
    bool m_muted = false;
    QSize m_videoSize;
};
