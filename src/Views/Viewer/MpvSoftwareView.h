#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>

class MpvLibrary;
class MpvPlayer;
struct mpv_render_context;

// The player's picture drawn by mpv's software renderer into an image, for
// displays without OpenGL (offscreen, remote sessions). The render context
// lives as long as the view and goes before the player does.
class MpvSoftwareView : public QWidget {
    Q_OBJECT
public:
    explicit MpvSoftwareView(MpvPlayer& player, QWidget* parent = nullptr);
    ~MpvSoftwareView() override;

    // The picture drawn last (tests look at it).
    const QImage& frame() const { return m_frame; }
    bool hasRenderContext() const { return m_context != nullptr; }

Q_SIGNALS:
    // A new picture was drawn.
    void frameRendered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void release();
    void renderFrame();

    QPointer<MpvPlayer> m_player;
    const MpvLibrary* m_lib = nullptr;
    mpv_render_context* m_context = nullptr;
    std::atomic_bool m_updateQueued{false};
    bool m_dirty = true;
    QImage m_frame;
};
