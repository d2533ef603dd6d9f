#pragma once

#include "App/Viewer/SeekBarKeys.h"

#include <QWidget>

#include <functional>
#include <optional>

class VideoPlaybackState;

// The player's progress line: the played part and the playhead; a click or
// drag seeks. While trimming it carries the range picker: the kept range in
// yellow between two handles that drag its ends (a frame apart at least),
// and seeks stay inside the range.
class VideoSeekBar : public QWidget {
    Q_OBJECT
public:
    explicit VideoSeekBar(VideoPlaybackState& state, QWidget* parent = nullptr);

    static constexpr int handleWidth = 9;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The x of a time and the time at an x, over the track.
    double xOf(double seconds) const;
    double secondsAt(double x) const;

    // The playhead in seconds as it shows (0 with no video, the length on
    // the last frame), the video's length, and a seek (inside the kept range
    // while trimming). A screen reader reads the playhead as the whole
    // seconds the time shows.
    double position() const;
    double duration() const;
    void seekTo(double seconds);
    // "0:12 / 1:30": what a reader hears, the time shown beside the bar
    // when the view gives it (setTimeText), so the two never differ.
    QString positionText() const;
    void setTimeText(std::function<QString()> text) { m_timeText = std::move(text); }

    // A step of the arrow keys, in seconds.
    static constexpr double keyStep = SeekBarKeys::arrowStep;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Drag { none, seek, start, end };
    QRectF track() const;
    void dragTo(double x);
    // Sends the value event when the time shown differs from the one a
    // reader was last told, or at the first pause after playing.
    void tellReader();
    // Tells the reader while paused and shown; notes that the video played.
    void tellIfPaused();

    VideoPlaybackState& m_state;
    Drag m_drag = Drag::none;
    std::function<QString()> m_timeText;
    QString m_toldText;
    bool m_playedSinceTold = false;
};
