#pragma once

#include "Services/MediaPlayer.h"

#include <QStringList>

// A player that does what it is told at once and answers loads when the
// test says so; it reads each file at once, unless `readsAtOnce` is off for
// a test that answers the read itself. `refusedTurns` stands for a turned picture the player
// cannot build.
class FakeMediaPlayer : public MediaPlayer {
public:
    QStringList loads;
    int unloads = 0;
    bool paused = true;
    bool atEnd = false;
    double at = 0;
    double length = 10;
    double frame = 0.04;
    double rate = 1;
    double level = 100;
    bool muted = false;
    int shownTurns = 0;
    int refusedTurns = -1;
    int setTurnsCalls = 0;
    std::optional<std::pair<double, double>> loop;
    QList<double> seeks;
    // What unavailableReason() answers (a player without its library).
    QString reason;
    static inline bool readsAtOnce = true;

    void load(const QString& path) override
    {
        loads << path;
        shownTurns = 0;
        at = 0;
        atEnd = false;
        paused = false;
        if (readsAtOnce)
            Q_EMIT readable();
    }
    void unload() override { ++unloads; }
    void play() override
    {
        paused = false;
        Q_EMIT playbackChanged();
    }
    void pause() override
    {
        paused = true;
        Q_EMIT playbackChanged();
    }
    bool isPaused() const override { return paused; }
    bool isAtEnd() const override { return atEnd; }
    double position() const override { return at; }
    double duration() const override { return length; }
    double frameDuration() const override { return frame; }
    void seek(double seconds) override
    {
        seeks << seconds;
        at = seconds;
        atEnd = false;
    }
    QString unavailableReason() const override { return reason; }
    void setSpeed(double speed) override { rate = speed; }
    double speed() const override { return rate; }
    void setVolume(double volume) override { level = volume; }
    double volume() const override { return level; }
    void setMuted(bool value) override { muted = value; }
    bool isMuted() const override { return muted; }
    bool setTurns(int turns) override
    {
        ++setTurnsCalls;
        if (turns == refusedTurns)
            return false;
        shownTurns = turns;
        return true;
    }
    int turns() const override { return shownTurns; }
    void setLoopRange(std::optional<std::pair<double, double>> range) override { loop = range; }

    // The test's answers to a load.
    // `refuseTurns`: the turned picture asked for while loading cannot be built.
    void answerLoaded(bool refuseTurns = false)
    {
        if (refuseTurns)
            shownTurns = 0;
        Q_EMIT loaded();
    }
    void answerRead() { Q_EMIT readable(); }
    void answerUnplayable() { Q_EMIT unplayable(); }
    void moveTo(double seconds, bool playing = true)
    {
        at = seconds;
        paused = !playing;
        Q_EMIT playbackChanged();
    }
};
