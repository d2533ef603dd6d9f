#include "Views/Viewer/VideoPlayerView.h"

#include "App/Viewer/VideoPlaybackState.h"
#include "Platform/GraphicsDriverTrial.h"
#include "Services/MpvPlayer.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/MpvSoftwareView.h"

#include <QGuiApplication>

// The surface the picture is drawn on: an OpenGL window of its own where the
// display allows one, else mpv's software frames painted in the view.

namespace {

#ifdef LUMVEX_OPENGL_VIDEO
// Set once mpv's OpenGL renderer failed here: later players go straight to
// the software renderer.
bool openGLFailed = false;
#endif

} // namespace

bool VideoPlayerView::usesOpenGL()
{
#ifdef LUMVEX_OPENGL_VIDEO
    if (openGLFailed || GraphicsDriverTrial::shared().verdict() == GraphicsDriverTrial::Verdict::fails)
        return false;
    // Whether a GL context can be had is found out on the render thread
    // (MpvRenderWindow): a failure there falls back to the software renderer.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
#else
    return false;
#endif
}

MpvRenderWindow* VideoPlayerView::renderWindow() const
{
    return m_renderWindow.data();
}

MpvSoftwareView* VideoPlayerView::softwareView() const
{
    return qobject_cast<MpvSoftwareView*>(m_surface);
}

void VideoPlayerView::ensureSurface()
{
    auto* player = qobject_cast<MpvPlayer*>(m_state.mediaPlayer());
    if (!player || player == m_surfacePlayer)
        return;
    // The driver's trial runs while the player starts, so the first OpenGL
    // context seldom waits for it.
    if (usesOpenGL())
        GraphicsDriverTrial::shared().start();
    if (!player->isValid()) {
        // A render context needs the started handle.
        if (player->isStarting())
            connect(player, &MpvPlayer::startedPlayer, this, &VideoPlayerView::ensureSurface, Qt::UniqueConnection);
        return;
    }
    m_surfacePlayer = player;
    connect(player, &MpvPlayer::videoSizeChanged, this, &VideoPlayerView::layoutChildren);
    createSurface(usesOpenGL());
}

void VideoPlayerView::dropSurface()
{
    delete m_surface;
    m_surface = nullptr;
    m_renderWindow = nullptr;
}

void VideoPlayerView::createSurface(bool openGL)
{
    dropSurface();
    if (!m_surfacePlayer)
        return;
    MpvPlayer& player = *m_surfacePlayer;
#ifdef LUMVEX_OPENGL_VIDEO
    if (openGL) {
        // A native window of its own inside a container: the main window's
        // surface stays as it is (see MpvRenderWindow).
        auto* window = new MpvRenderWindow(player);
        QWidget* container = QWidget::createWindowContainer(window, this);
        m_surface = container;
        m_renderWindow = window;
        // Queued: a surface is not deleted inside its own signal.
        connect(window, &MpvRenderWindow::renderingFailed, this, [this, container] {
            openGLFailed = true;
            if (m_surface == container)
                createSurface(false);
        }, Qt::QueuedConnection);
        // The controls stay part of the window's own surface, painted with
        // it: the picture lies in the stage above them and never reaches
        // under them, so they need no native window over it. One made for
        // them would show whatever lay on screen until it was first painted.
        container->setAttribute(Qt::WA_TransparentForMouseEvents);
        container->setGeometry(QRect());
        container->hide();
        window->attach();
        // First frame drawn: the poster underneath is no longer needed.
        connect(window, &MpvRenderWindow::frameShown, this, [this] { update(); });
        // The picture's window shows once mpv has a frame for it.
        connect(window, &MpvRenderWindow::frameReady, this, &VideoPlayerView::layoutChildren);
        m_controls->raise();
        layoutChildren();
        return;
    }
#else
    Q_UNUSED(openGL);
#endif
    if (!m_surface)
        m_surface = new MpvSoftwareView(player, this);
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface->show();
    m_controls->raise();
    layoutChildren();
}
