#include "Views/Viewer/MpvRenderWidget.h"

#include "Services/MpvPlayer.h"

#include <QOpenGLContext>

#include "Platform/MpvLibrary.h"

#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvRenderWidget::MpvRenderWidget(MpvPlayer& player, QWidget* parent)
    : QOpenGLWidget(parent)
    , m_player(&player)
{
    connect(&player, &MpvPlayer::aboutToShutDown, this, &MpvRenderWidget::release, Qt::DirectConnection);
}

MpvRenderWidget::~MpvRenderWidget()
{
    release();
}

void MpvRenderWidget::initializeGL()
{
    if (m_context || !m_player || !m_player->isValid())
        return;
    if (!context() || !context()->isValid()) {
        Q_EMIT renderingFailed();
        return;
    }
    mpv_opengl_init_params init{procAddress, nullptr};
    char api[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, api},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_lib = m_player->library();
    if (m_lib->render_context_create(&m_context, m_player->handle(), params) < 0) {
        m_context = nullptr;
        Q_EMIT renderingFailed();
        return;
    }
    m_lib->render_context_set_update_callback(
        m_context,
        [](void* context) {
            auto* self = static_cast<MpvRenderWidget*>(context);
            if (!self->m_updateQueued.exchange(true))
                QMetaObject::invokeMethod(self, [self] {
                    self->m_updateQueued = false;
                    self->update();
                }, Qt::QueuedConnection);
        },
        this);
    // The GL context goes when the pane moves into another window: the
    // render context must go first, while it is still current.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MpvRenderWidget::release,
            Qt::UniqueConnection);
    m_player->setRenderAttached(true);
}

void MpvRenderWidget::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    // The widget makes its GL context here; without one initializeGL never
    // comes and the player would wait for a renderer for ever.
    if (!isValid() && !size().isEmpty() && window()->windowHandle() && m_player && m_player->isValid())
        Q_EMIT renderingFailed();
}

void MpvRenderWidget::paintGL()
{
    if (!m_context)
        return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_lib->render_context_render(m_context, params);
}

void MpvRenderWidget::release()
{
    if (!m_context)
        return;
    makeCurrent();
    m_lib->render_context_set_update_callback(m_context, nullptr, nullptr);
    m_lib->render_context_free(m_context);
    m_context = nullptr;
    doneCurrent();
    if (m_player)
        m_player->setRenderAttached(false);
}
