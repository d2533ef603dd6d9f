#pragma once

#include "App/Viewer/WheelStepper.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/FocusReturn.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class MpvPlayer;
class MpvRenderWindow;
class MpvSoftwareView;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class VideoPlaybackState;
class VideoSeekBar;

// The video on screen with its floating controls: play/pause, the time, the
// seek bar, the volume and full screen. While trimming, the seek bar shows
// the range picker (two yellow handles) with "修剪" and "取消"; Return,
// Escape, Up and Down (the other handle) and the seek bar's keys
// (TimelineKeys: a frame, a second, ten seconds, the clip's ends) work it. The wheel steps to the next or previous
// file, except while trimming. The picture is drawn through OpenGL where the
// display has it, else by mpv's software renderer.
class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerView(VideoPlaybackState& state, QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    // Called with +1 (next) or −1 (previous) when the wheel steps.
    std::function<void(int)> onStepImage;

    // Whether pictures go through OpenGL on this display.
    static bool usesOpenGL();

    QWidget* surface() const { return m_surface; }
    MpvSoftwareView* softwareView() const;
    // The OpenGL picture's window, when pictures go through OpenGL.
    MpvRenderWindow* renderWindow() const;
    VideoSeekBar* seekBar() const { return m_seekBar; }
    QWidget* controls() const { return m_controls; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* fullScreenButton() const { return m_fullScreen; }
    // The player alone over its whole window, made full screen; the window
    // goes back to its state before. Escape, the button or a double-click bring it
    // back where it was, playing or paused as it was.
    bool isFullScreenShown() const { return m_fullScreenWindow != nullptr; }
    void setFullScreenShown(bool shown);
    // A picture of `path` at hand (the grid's thumbnail), shown from now
    // until the file's own first frame is read or the player draws.
    void setPosterHint(const QString& path, const QImage& picture);
    // The clip whose poster or name stands in until the player's picture shows.
    const std::optional<QString>& posterPath() const { return m_posterPath; }
    // What stands in until the player's picture shows; null when nothing.
    QImage poster() const { return m_poster; }
    // Where the picture lies (the poster, the placeholder or the player's
    // own): fitted in the stage above the control bar.
    QRect pictureRect() const;
    // The stage the picture is fitted into.
    QRect stageRect() const;
    bool showsFocusRing() const { return m_focusRing && hasFocus(); }
    QPushButton* trimButton() const { return m_trim; }
    QPushButton* cancelTrimButton() const { return m_cancelTrim; }
    // The time beside the seek bar: "position / length", while trimming the
    // kept range to the hundredth ("0:01.20 – 0:08.00").
    QString timeText() const;
    // What a reader calls the area (the file) and its description (its
    // place); while trimming the description is the kept range instead, told
    // at each move of a handle, with the keys as the focus comes. Given
    // while the area is shown.
    void setReading(const QString& name, const QString& description);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // While trimming Tab goes round the video and its controls.
    bool focusNextPrevChild(bool next) override;

private:
    void tellReader();
    void ensureSurface();
    void followPoster();
    void followPoster(const std::optional<QString>& path);
    void takePoster(const QImage& frame, double duration);
    void setFocusRing(bool shown);
    void createSurface(bool openGL);
    void dropSurface();
    void refresh();
    void followPlayerInControls();
    void refreshPlayback();
    void layoutChildren();
    void showControlsForAWhile();
    void toggleFullScreen();
    void refreshFullScreenButton();
    bool takesTrimmingKey(const QKeyEvent& key) const;

    VideoPlaybackState& m_state;
    QPointer<MpvPlayer> m_surfacePlayer;
    QWidget* m_surface = nullptr;
    QPointer<MpvRenderWindow> m_renderWindow;
    QWidget* m_controls = nullptr;
    QToolButton* m_play = nullptr;
    QLabel* m_time = nullptr;
    VideoSeekBar* m_seekBar = nullptr;
    QToolButton* m_mute = nullptr;
    QSlider* m_volume = nullptr;
    QToolButton* m_fullScreen = nullptr;
    // While full screen: the cover holding the player, and where it goes
    // back to (its parent, its place, the sibling it lay under and the
    // window's state).
    QPointer<QWidget> m_fullScreenWindow;
    FocusReturn m_focusBeforeFullScreen;
    Qt::WindowStates m_homeWindowState;
    QPointer<QWidget> m_homeParent;
    QPointer<QWidget> m_homeAbove;
    QRect m_homeGeometry;
    QPushButton* m_trim = nullptr;
    QPushButton* m_cancelTrim = nullptr;
    WheelStepper m_stepper;
    QTimer m_hideControls;
    bool m_wasTrimming = false;
    // A key worked the range since the focus came: its keys need no telling.
    bool m_trimKeysTold = false;
    // The bar missed the player's changes while out of sight.
    bool m_controlsBehind = false;
    QMetaObject::Connection m_awaitingKeysLeave;
    QString m_readName;
    QString m_readDescription;
    bool m_focusRing = false;
    // The first frame of the file on screen, shown until the player's own.
    std::optional<QString> m_posterPath;
    QImage m_poster;
    // The poster is the file's first frame, no longer a stand-in for it.
    bool m_posterIsFrame = false;
    // The file's length as read with its first frame; 0 while unknown.
    double m_posterDuration = 0;
    std::optional<bool> m_shownPaused;
    std::optional<bool> m_shownMuted;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
};
