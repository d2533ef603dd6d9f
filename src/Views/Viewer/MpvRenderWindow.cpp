#include "Views/Viewer/MpvRenderWindow.h"

#include "Platform/MpvLibrary.h"
#include "Services/MpvPlayer.h"

#include <QEvent>
#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>

#include <mpv/render_gl.h>

#include <atomic>

namespace {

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

MpvRenderWindow::MpvRenderWindow(MpvPlayer& player)
    : m_player(&player)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFlag(Qt::WindowTransparentForInput);
    m_thread.setObjectName(QStringLiteral("video-render"));
    connect(&player, &MpvPlayer::aboutToShutDown, this, &MpvRenderWindow::release, Qt::DirectConnection);
}

MpvRenderWindow::~MpvRenderWindow()
{
    release();
    m_thread.quit();
    m_thread.wait();
    delete m_renderer;
}

void MpvRenderWindow::attach()
{
    if (m_renderer || !m_player || !m_player->isValid())
        return;
    m_renderer = new Renderer(this, m_player->library(), m_player->handle());
    m_renderer->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_renderer, [this, renderer = m_renderer] {
        const bool made = renderer->makeContext();
        QMetaObject::invokeMethod(this, [this, made] { contextMade(made); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void MpvRenderWindow::contextMade(bool made)
{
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
        // the render thread lets go of it before it does.
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer] { renderer->stopDrawing(); },
                                      Qt::BlockingQueuedConnection);
    }
    return QWindow::event(event);
}

void MpvRenderWindow::release()
{
    if (!m_renderer || !m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer] { renderer->free(); }, Qt::BlockingQueuedConnection);
    if (m_attached) {
        m_attached = false;
        if (m_player)
            m_player->setRenderAttached(false);
    }
}
