#include "Views/Viewer/MpvRenderWindow.h"

#include "Platform/GraphicsDriverTrial.h"
#include "Views/Viewer/DriverLoadWatch.h"
#include "Platform/MpvLibrary.h"
#include "Platform/WaitingFile.h"
#include "Services/MpvPlayer.h"
#include "Utilities/LeftBehind.h"

#include <QEvent>
#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>

#include <mpv/render_gl.h>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace {

// How often the context's thread is looked at while it makes the context.
constexpr std::chrono::milliseconds kContextCheck{250};
std::atomic<std::chrono::milliseconds::rep> g_contextQuiet{MpvRenderWindow::kContextQuiet.count()};
std::atomic<std::chrono::milliseconds::rep> g_contextCeiling{MpvRenderWindow::kContextCeiling.count()};

long long wholeSeconds(std::chrono::steady_clock::duration d)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

// Everything GL, on the render thread. The window tells it its size and
// whether it can be drawn on; the rest it reads only there.
class MpvRenderWindow::Renderer : public QObject {
public:
    Renderer(MpvRenderWindow* window, const MpvLibrary* lib, mpv_handle* mpv)
        : m_window(window)
        , m_lib(lib)
        , m_mpv(mpv)
        , m_format(window->requestedFormat())
    {
    }

    // Main thread.
    void setTarget(bool drawable, QSize pixels)
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_drawable = drawable;
            m_pixels = pixels;
        }
        scheduleDraw();
    }

    // Any thread: one frame waits at a time.
    void scheduleDraw()
    {
        if (!m_drawQueued.exchange(true))
            QMetaObject::invokeMethod(this, [this] {
                m_drawQueued = false;
                draw();
            }, Qt::QueuedConnection);
    }

    // Render thread: the GL context, which loads the GL driver here rather
    // than on the interface thread (a second or more for a software one).
    bool makeContext()
    {
        m_gl = std::make_unique<QOpenGLContext>();
        m_gl->setFormat(m_format);
        if (!m_gl->create()) {
            m_gl.reset();
            return false;
        }
        return true;
    }

    // Render thread, once the spare surface exists: mpv's render context.
    bool make(QOffscreenSurface* spare)
    {
        m_spare = spare;
        if (!m_gl || !m_spare->isValid() || !m_gl->makeCurrent(m_spare)) {
            m_gl.reset();
            return false;
        }
        mpv_opengl_init_params init{procAddress, nullptr};
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, api},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (m_lib->render_context_create(&m_render, m_mpv, params) < 0) {
            m_render = nullptr;
            m_gl->doneCurrent();
            m_gl.reset();
            return false;
        }
        m_gl->doneCurrent();
        m_lib->render_context_set_update_callback(
            m_render, [](void* self) { static_cast<Renderer*>(self)->scheduleDraw(); }, this);
        return true;
    }

    void draw()
    {
        if (!m_render)
            return;
        // Nothing is drawn before mpv has a frame: drawn then, the window
        // would show black; undrawn, it shows the poster that lay under it.
        if (!m_hadFrame && (m_lib->render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
            m_hadFrame = true;
            QMetaObject::invokeMethod(m_window, [window = m_window] {
                window->m_hasFrame = true;
                Q_EMIT window->frameReady();
            }, Qt::QueuedConnection);
        } else if (m_hadFrame) {
            m_lib->render_context_update(m_render);
        }
        if (!m_hadFrame)
            return;
        QSize pixels;
        {
            const QMutexLocker lock(&m_mutex);
            if (!m_drawable)
                return;
            pixels = m_pixels;
        }
        if (pixels.isEmpty() || !m_gl->makeCurrent(m_window))
            return;
        mpv_opengl_fbo fbo{int(m_gl->defaultFramebufferObject()), pixels.width(), pixels.height(), 0};
        int flipY = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_lib->render_context_render(m_render, params);
        m_gl->swapBuffers(m_window);
        m_gl->doneCurrent();
        QMetaObject::invokeMethod(m_window, [window = m_window] {
            ++window->m_framesShown;
            Q_EMIT window->frameShown();
        }, Qt::QueuedConnection);
    }

    // Render thread: the native window is about to go; nothing draws on it
    // until it is there again.
    void stopDrawing()
    {
        const QMutexLocker lock(&m_mutex);
        m_drawable = false;
    }

    void free()
    {
        if (!m_render) {
            m_gl.reset();
            return;
        }
        m_gl->makeCurrent(m_spare);
        m_lib->render_context_set_update_callback(m_render, nullptr, nullptr);
        m_lib->render_context_free(m_render);
        m_render = nullptr;
        m_gl->doneCurrent();
        m_gl.reset();
    }

private:
    MpvRenderWindow* m_window;
    const MpvLibrary* m_lib;
    mpv_handle* m_mpv;
    QOffscreenSurface* m_spare = nullptr;
    QSurfaceFormat m_format;
    std::unique_ptr<QOpenGLContext> m_gl;
    mpv_render_context* m_render = nullptr;
    std::atomic_bool m_drawQueued{false};
    QMutex m_mutex;
    bool m_drawable = false;
    QSize m_pixels;
    bool m_hadFrame = false;
};

// The window as the render thread may still reach it while it makes the
// context: cleared when the window goes.
struct MpvRenderWindow::Link {
    std::mutex mutex;
    MpvRenderWindow* window = nullptr;
    std::atomic<pid_t> tid{0};
    // Under the mutex: the load returned; the window stopped waiting for it.
    bool returned = false;
    bool givenUp = false;
};

// The window stopped waiting for a load that has not returned: counted
// until it does.
void MpvRenderWindow::giveUpLoad()
{
    const std::lock_guard lock(m_link->mutex);
    if (m_link->returned || m_link->givenUp)
        return;
    m_link->givenUp = true;
    DriverLoadWatch::shared().givenUp();
}

MpvRenderWindow::MpvRenderWindow(MpvPlayer& player)
    : m_player(&player)
    , m_thread(new QThread)
    , m_link(std::make_shared<Link>())
{
    m_link->window = this;
    setSurfaceType(QSurface::OpenGLSurface);
    setFlag(Qt::WindowTransparentForInput);
    m_thread->setObjectName(QStringLiteral("video-render"));
    m_contextTimer.setInterval(kContextCheck);
    connect(&m_contextTimer, &QTimer::timeout, this, &MpvRenderWindow::checkContext);
    connect(&player, &MpvPlayer::aboutToShutDown, this, &MpvRenderWindow::release, Qt::DirectConnection);
}

MpvRenderWindow::~MpvRenderWindow()
{
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->window = nullptr;
    }
    release();
    if (m_context == Context::making)
        giveUpLoad();
    if (m_context == Context::making || m_context == Context::givenUp) {
        // Still in the driver's load, maybe for ever: the thread ends itself
        // and its renderer once that returns; nothing here waits for it.
        QThread* thread = m_thread;
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer] {
            delete renderer;
            QThread::currentThread()->quit();
        }, Qt::QueuedConnection);
        return;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_renderer;
    delete m_thread;
}

void MpvRenderWindow::attach()
{
    if (m_renderer || m_context != Context::none || !m_player || !m_player->isValid())
        return;
    GraphicsDriverTrial& trial = GraphicsDriverTrial::shared();
    if (trial.verdict() == GraphicsDriverTrial::Verdict::loads) {
        makeContext();
        return;
    }
    // Nothing of the driver is loaded here before its trial has loaded it:
    // the poster shows meanwhile.
    m_context = Context::trial;
    connect(&trial, &GraphicsDriverTrial::decided, this, &MpvRenderWindow::trialAnswered, Qt::UniqueConnection);
    trial.start();
}

void MpvRenderWindow::trialAnswered(bool loads)
{
    disconnect(&GraphicsDriverTrial::shared(), &GraphicsDriverTrial::decided, this, nullptr);
    // Released meanwhile: the player goes.
    if (m_context != Context::trial)
        return;
    m_context = Context::none;
    if (!loads) {
        Q_EMIT renderingFailed();
        return;
    }
    if (m_player && m_player->isValid())
        makeContext();
}

void MpvRenderWindow::makeContext()
{
    m_renderer = new Renderer(this, m_player->library(), m_player->handle());
    m_renderer->moveToThread(m_thread);
    DriverLoadWatch::shared().starting();
    m_thread->start();
    m_context = Context::making;
    m_loadProgress.reset();
    m_contextStarted = std::chrono::steady_clock::now();
    m_contextTimer.start();
    QMetaObject::invokeMethod(m_renderer, [link = m_link, renderer = m_renderer] {
        link->tid = pid_t(::gettid());
        bool made = false;
        {
            // The driver's load may hold the loader's lock for ever.
            const LeftBehind::Mark loading;
            made = renderer->makeContext();
        }
        const std::lock_guard lock(link->mutex);
        link->returned = true;
        QMetaObject::invokeMethod(&DriverLoadWatch::shared(), [] { DriverLoadWatch::shared().ended(); },
                                  Qt::QueuedConnection);
        if (link->givenUp)
            QMetaObject::invokeMethod(&DriverLoadWatch::shared(), [] { DriverLoadWatch::shared().returned(); },
                                      Qt::QueuedConnection);
        if (MpvRenderWindow* window = link->window)
            QMetaObject::invokeMethod(window, [window, made] { window->contextMade(made); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void MpvRenderWindow::setContextLimits(std::chrono::milliseconds quiet, std::chrono::milliseconds ceiling)
{
    g_contextQuiet = quiet.count();
    g_contextCeiling = ceiling.count();
}

void MpvRenderWindow::checkContext()
{
    if (m_context != Context::making) {
        m_contextTimer.stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Until the thread has said who it is (its start may wait on the
    // loader's lock too), the time since the start is its quiet.
    std::chrono::steady_clock::duration quiet = now - m_contextStarted;
    if (m_loadProgress) {
        m_loadProgress->check();
        quiet = m_loadProgress->quietFor();
    } else if (const pid_t thread = m_link->tid) {
        m_loadProgress.emplace(thread);
        quiet = std::chrono::steady_clock::duration::zero();
    }
    if (quiet >= std::chrono::milliseconds(g_contextQuiet.load()))
        contextLate(false);
    else if (now - m_contextStarted >= std::chrono::milliseconds(g_contextCeiling.load()))
        contextLate(true);
}

void MpvRenderWindow::contextLate(bool working)
{
    if (m_context != Context::making)
        return;
    m_contextTimer.stop();
    m_context = Context::givenUp;
    giveUpLoad();
    const QString waiting = WaitingFile::of(m_link->tid);
    const QString what = working
        ? QStringLiteral("did not start within %1 s").arg(wholeSeconds(std::chrono::milliseconds(g_contextCeiling.load())))
        : QStringLiteral("did no work for %1 s").arg(wholeSeconds(std::chrono::milliseconds(g_contextQuiet.load())));
    if (waiting.isEmpty())
        qCWarning(lcVideoLibrary, "Lumvex: the OpenGL driver %s; video is drawn in software", qUtf8Printable(what));
    else
        qCWarning(lcVideoLibrary, "Lumvex: the OpenGL driver %s, waiting on %s; video is drawn in software",
                  qUtf8Printable(what), qUtf8Printable(waiting));
    Q_EMIT renderingFailed();
}

void MpvRenderWindow::contextMade(bool made)
{
    m_contextTimer.stop();
    if (m_context == Context::givenUp) {
        // Too late, or the player went: the picture comes another way, if
        // at all. What it made is freed on its thread.
        m_context = Context::answered;
        return;
    }
    m_context = Context::answered;
    if (!made) {
        Q_EMIT renderingFailed();
        return;
    }
    // Made here (it must be), once the driver is loaded; used there.
    m_spare = std::make_unique<QOffscreenSurface>();
    m_spare->setFormat(requestedFormat());
    m_spare->create();
    QMetaObject::invokeMethod(m_renderer, [this, renderer = m_renderer, spare = m_spare.get()] {
        const bool made = renderer->make(spare);
        QMetaObject::invokeMethod(this, [this, made] { attached(made); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void MpvRenderWindow::attached(bool made)
{
    if (!made) {
        Q_EMIT renderingFailed();
        return;
    }
    if (!m_player)
        return;
    m_attached = true;
    tellRenderer();
    m_player->setRenderAttached(true);
}

void MpvRenderWindow::tellRenderer()
{
    if (m_renderer)
        m_renderer->setTarget(m_attached && isExposed() && handle(), size() * devicePixelRatio());
}

void MpvRenderWindow::exposeEvent(QExposeEvent* event)
{
    QWindow::exposeEvent(event);
    tellRenderer();
}

void MpvRenderWindow::resizeEvent(QResizeEvent* event)
{
    QWindow::resizeEvent(event);
    tellRenderer();
}

bool MpvRenderWindow::event(QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface && m_renderer) {
        // The native window goes (the container moved to another window):
        // the render thread lets go of it before it does. Before the
        // context is made nothing draws, and the thread may not answer.
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            if (m_context == Context::answered)
                QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer] { renderer->stopDrawing(); },
                                          Qt::BlockingQueuedConnection);
            else
                m_renderer->stopDrawing();
        }
    }
    return QWindow::event(event);
}

void MpvRenderWindow::release()
{
    if (m_context == Context::trial) {
        disconnect(&GraphicsDriverTrial::shared(), &GraphicsDriverTrial::decided, this, nullptr);
        m_context = Context::none;
        return;
    }
    // No render context without a GL context: nothing to free, and the
    // thread still making one may never answer.
    if (m_context == Context::making) {
        // Whatever it answers now is not for this player.
        m_contextTimer.stop();
        m_context = Context::givenUp;
    }
    if (!m_renderer || !m_thread->isRunning() || m_context != Context::answered)
        return;
    QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer] { renderer->free(); }, Qt::BlockingQueuedConnection);
    if (m_attached) {
        m_attached = false;
        if (m_player)
            m_player->setRenderAttached(false);
    }
}
