/*
 * Draws mpv's picture into a QImage and paints that image on the widget. mpv's update callback
 * queues a call to the widget's thread, where renderFrame() fills m_frame and asks for a repaint;
 * paintEvent() copies the image out, rendering first when the size no longer fits. With m_context
 * null, release() and renderFrame() return at once and the widget paints what it has, or black.
 */
#include "Views/Viewer/MpvSoftwareView.h"

#include "Services/MpvPlayer.h"

#include <QPainter>

#include "Platform/MpvLibrary.h"
#include "Views/Viewer/DriverLoadWatch.h"

MpvSoftwareView::MpvSoftwareView(MpvPlayer& player, QWidget* parent)
    : QWidget(parent)
    , m_player(&player)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!player.isValid())
        return;
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    m_lib = player.library();
    if (m_lib->render_context_create(&m_context, player.handle(), params) < 0) {
        m_context = nullptr;
        return;
    }
    // mpv's threads ask for one repaint at a time.
    m_lib->render_context_set_update_callback(
        m_context,
        [](void* context) {
            auto* self = static_cast<MpvSoftwareView*>(context);
            if (!self->m_updateQueued.exchange(true))
                QMetaObject::invokeMethod(self, [self] {
                    // Cleared before rendering, so an update that arrives while renderFrame() runs
                    // queues another pass instead of being lost.
                    self->m_updateQueued = false;
                    self->m_dirty = true;
                    self->renderFrame();
                }, Qt::QueuedConnection);
        },
        this);
    connect(&player, &MpvPlayer::aboutToShutDown, this, &MpvSoftwareView::release, Qt::DirectConnection);
    DriverLoadWatch& loads = DriverLoadWatch::shared();
    if (!loads.held()) {
        player.setRenderAttached(true);
        return;
    }
    // A file started now would find no thread to play on and leave mpv's
    // core waiting with its lock held, and the interface with it at its next
    // call: the file starts once the driver's load lets go.
    connect(&loads, &DriverLoadWatch::freed, this, [this] {
        // The player may have shut down during the wait; release() has then nulled m_context.
        if (m_context && m_player)
            m_player->setRenderAttached(true);
    }, Qt::SingleShotConnection);
}

MpvSoftwareView::~MpvSoftwareView()
{
    release();
}

void MpvSoftwareView::release()
{
    if (!m_context)
        return;
    // The callback goes first: it carries this view's pointer and must not fire once the context
    // is freed. A call already queued finds m_context null.
    m_lib->render_context_set_update_callback(m_context, nullptr, nullptr);
    m_lib->render_context_free(m_context);
    m_context = nullptr;
    if (m_player)
        m_player->setRenderAttached(false);
}

void MpvSoftwareView::renderFrame()
{
    if (!m_context)
        return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels: 400 x 300 at a ratio of 1.5 gives an image of 600 x 450.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    const bool newFrame = m_lib->render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
    if (!newFrame && !m_dirty && m_frame.size() == pixels)
        return;
    m_dirty = false;
    if (m_frame.size() != pixels) {
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.fill(Qt::black);
        m_frame.setDevicePixelRatio(ratio);
    }
    int renderSize[2] = {pixels.width(), pixels.height()};
    // Blue, green, red and a padding byte: the order Format_RGB32 has in memory on a little-endian
    // machine.
    char format[] = "bgr0";
    size_t stride = size_t(m_frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, renderSize},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (m_lib->render_context_render(m_context, params) >= 0) {
        update();
        Q_EMIT frameRendered();
    }
}

void MpvSoftwareView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // After a resize or a change of ratio the image is redrawn here, before it is painted, so that
    // it isn't stretched.
    if (m_frame.size() != (QSizeF(size()) * ratio).toSize()) {
        m_dirty = true;
        renderFrame();
    }
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame);
}
