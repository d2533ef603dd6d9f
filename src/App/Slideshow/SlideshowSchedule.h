#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The slideshow's rules, free of windows, timers and threads. The controller
// feeds it inputs and carries out the actions it answers with.
//
// An image's turn counts from the moment it is on screen: the next step is
// armed only once the picture has arrived, so a decode slower than the
// interval delays the show instead of skipping or blackening it. While one
// image shows, the next is decoded ahead. A file that has gone is dropped
// from the list and the next one taken at once; one that cannot be decoded
// keeps its (black) turn.
class SlideshowSchedule {
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    enum class Hint { start, paused, resumed };

    struct Action {
        enum class Kind {
            decode,    // the picture for the screen: `index`, answer with `generation`
            prefetch,  // the one after it, ahead of time: `index`
            show,      // put `index` on screen; black when `ok` is false
            armTimer,  // one shot in `milliseconds`, replacing any armed one
            stopTimer,
            hint,      // `hint`, hidden after a moment when `autoHide`
            finish,    // the show is over; `path` was shown last (empty: none left)
        };
        Kind kind;
        int index = -1;
        quint64 generation = 0;
        bool ok = true;
        qint64 milliseconds = 0;
        Hint hint = Hint::start;
        bool autoHide = false;
        QString path;
    };
    using Actions = std::vector<Action>;

    enum class Phase { idle, waiting, showing, finished };

    explicit SlideshowSchedule(Clock clock);

    // An empty list finishes at once. The start index is kept within the list.
    Actions start(const QStringList& paths, int startIndex, qint64 intervalMilliseconds);
    // The armed timer went off.
    Actions timerFired();
    // An arrow or page key: ±1, wrapping past either end.
    Actions step(int delta);
    Actions togglePause();
    // The decode asked for with `generation` is done; `ok` false: no picture.
    Actions imageReady(quint64 generation, bool ok);
    // The decode asked for with `generation` found no file.
    Actions fileMissing(quint64 generation);
    // Esc, Return, a click, another folder, the quit. Once only.
    Actions finish();

    Phase phase() const { return m_phase; }
    bool isPaused() const { return m_paused; }
    int index() const { return m_index; }
    quint64 generation() const { return m_generation; }
    const QStringList& paths() const { return m_paths; }
    QString currentPath() const;
    // When the picture on screen arrived; absent while waiting for one.
    std::optional<qint64> shownAt() const { return m_shownAt; }
    qint64 interval() const { return m_interval; }

private:
    bool isTimed() const { return !m_paused && m_paths.size() >= 2; }
    void requestCurrent(Actions& actions);
    int wrapped(int index) const;

    Clock m_clock;
    QStringList m_paths;
    int m_index = 0;
    qint64 m_interval = 3000;
    bool m_paused = false;
    quint64 m_generation = 0;
    Phase m_phase = Phase::idle;
    std::optional<qint64> m_shownAt;
};
