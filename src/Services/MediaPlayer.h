#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// A player of one media file at a time, as the viewer's video state drives
// it. Times are seconds from the start of playback (0 at the first frame).
// Everything is called and signalled on the main thread.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens `path` and starts playing once it is ready; answers with
    // loaded() or unplayable(), never for a file that was replaced
    // meanwhile, and with readable() first once the file was read and looks
    // playable. The turns shown start at 0.
    virtual void load(const QString& path) = 0;
    // Stops and lets go of the file.
    virtual void unload() = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() const = 0;
    // Playback stopped on the last frame.
    virtual bool isAtEnd() const = 0;
    virtual double position() const = 0;
    // 0 while unknown.
    virtual double duration() const = 0;
    // The time one frame stays on screen.
    virtual double frameDuration() const = 0;
    // Exact seek (not to a key frame).
    virtual void seek(double seconds) = 0;

    // The speed of playback; paused playback stays paused.
    virtual void setSpeed(double speed) = 0;
    virtual double speed() const = 0;

    // 0…100.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;

    // Shows the picture turned clockwise by `turns` quarter turns from its
    // upright orientation. While the file is still being read the turns are
    // kept and applied once it is; false when the turned picture is refused
    // (what is shown stays).
    virtual bool setTurns(int turns) = 0;
    // The turns the picture shows (or will show once loaded).
    virtual int turns() const = 0;

    // Keeps playback inside [start, end): reaching the end goes back to the
    // start. None plays the whole file.
    virtual void setLoopRange(std::optional<std::pair<double, double>> range) = 0;

    // Why this player can play nothing at all (its library is missing or
    // would not start), for the user; empty while it works.
    virtual QString unavailableReason() const { return {}; }

Q_SIGNALS:
    // The file was read and the player takes it on; playing may still fail.
    void readable();
    void loaded();
    void unplayable();
    // Pause, position, duration, speed, volume or the end state changed.
    void playbackChanged();
};
