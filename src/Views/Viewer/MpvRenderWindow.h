#pragma once

#include "Platform/ThreadProgress.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>

class MpvPlayer;
class QOffscreenSurface;

// The player's picture drawn by mpv's OpenGL renderer into a native window
// of its own, shown inside the viewer through a window container. The main
// window keeps its own surface as it is: an OpenGL widget would make Qt
// destroy and recreate the whole top-level window (the screen flashes black
// and the window is replaced) the first time a video shows.
//
// mpv draws on a thread of its own with a GL context of this window's: the
// interface thread never waits for a frame, nor for the GL driver to start
// or mpv's shaders to compile. The context stays with this window wherever
// its container goes, so mpv keeps its video output. The render context is
// made and freed on that thread with the GL context current; release()
// (and the destructor) wait for it, before the player goes.
//
// The GL driver is first tried in a process of its own, once per run
// (GraphicsDriverTrial): a driver whose load never returns or crashes then
// fails the context without ever being loaded here, and video is drawn in
// software. Should a load here still never end after the trial, a context
// whose thread has done no work (CPU time, bytes read: ThreadProgress) for
// kContextQuiet, or is not made within kContextCeiling however it works,
// counts as failed, with the file the thread waits on named in the log, and
// nothing waits for that thread again. A slow load that works (a cold disk,
// a busy machine) is waited for. It is left to itself, counted by LeftBehind, and goes
// if its load ever returns. (While it holds the loader's lock, any thread
// that starts a thread or loads a library waits too: the interface may
// freeze all the same, and the quit's watchdog ends the process.)

class MpvRenderWindow : public QWindow {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kContextQuiet{10000};
    static constexpr std::chrono::milliseconds kContextCeiling{60000};
    // For tests: other limits for the contexts made from now on.
    static void setContextLimits(std::chrono::milliseconds quiet, std::chrono::milliseconds ceiling);

    explicit MpvRenderWindow(MpvPlayer& player);
    ~MpvRenderWindow() override;

    // Starts making the GL context and mpv's render context; the player is
    // told once they are there, renderingFailed() when they cannot be had.
    void attach();
    bool hasRenderContext() const { return m_attached; }
    // Frames that reached the window since attach().
    int framesShown() const { return m_framesShown; }
    // mpv has a frame to draw. Until then the window need not be shown: on
    // screen it would hide what lies under it with nothing of its own.
    bool hasFrame() const { return m_hasFrame; }

Q_SIGNALS:
    // mpv's OpenGL renderer could not start here; the picture has to come
    // another way.
    void renderingFailed();
    // A frame reached the window.
    void frameShown();
    // mpv's first frame is ready to be drawn (hasFrame()).
    void frameReady();

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Renderer;
    struct Link;
    void giveUpLoad();
    enum class Context { none, trial, making, answered, givenUp };
    void trialAnswered(bool loads);
    void makeContext();
    void contextMade(bool made);
    void checkContext();
    void contextLate(bool working);
    void attached(bool made);
    void tellRenderer();
    void release();

    QPointer<MpvPlayer> m_player;
    std::unique_ptr<QOffscreenSurface> m_spare;
    // Left running, never waited for, while it is still making the context.
    QThread* m_thread;
    Renderer* m_renderer = nullptr; // lives on m_thread
    std::shared_ptr<Link> m_link;
    Context m_context = Context::none;
    // While the context is being made: how its thread works.
    QTimer m_contextTimer;
    std::optional<ThreadProgress> m_loadProgress;
    std::chrono::steady_clock::time_point m_contextStarted;
    bool m_attached = false;
    int m_framesShown = 0;
    bool m_hasFrame = false;
};
