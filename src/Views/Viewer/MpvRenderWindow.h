#pragma once

#include <QOpenGLWidget>
#include <QPointer>

#include <atomic>

class MpvLibrary;
class MpvPlayer;
struct mpv_render_context;

// The player's picture drawn by mpv's OpenGL renderer into the widget's
// framebuffer. The render context is freed with the widget's GL context
// current: when the widget goes, when its GL context goes (a theme switch
// moves the pane into a new window) and before the player goes; it is made
// again in initializeGL.
class MpvRenderWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit MpvRenderWidget(MpvPlayer& player, QWidget* parent = nullptr);
    ~MpvRenderWidget() override;

Q_SIGNALS:
    // mpv's OpenGL renderer could not start on this widget's context; the
    // picture has to come another way.
    void renderingFailed();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();

    QPointer<MpvPlayer> m_player;
    const MpvLibrary* m_lib = nullptr;
    mpv_render_context* m_context = nullptr;
    std::atomic_bool m_updateQueued{false};
};
