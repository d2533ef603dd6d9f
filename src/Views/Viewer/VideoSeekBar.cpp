#include "Views/Viewer/VideoSeekBar.h"

#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MediaPlayer.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ShownValueAccessible.h"
#include "Views/Viewer/ViewerKeyFilter.h"
#include "Views/Common/ThemeColor.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTrackHeight = 4;
constexpr int kBarHeight = 24;
constexpr double kKnobRadius = 6;

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The whole seconds a time shows as ("0:09" for 9.73).
double shownSeconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? std::floor(std::min(seconds, 1e12)) : 0.0;
}

// A slider to a screen reader: its value is the playhead in the whole
// seconds the time shows, its text that time ("0:09 / 0:20"), and a reader
// can seek with it.
class SeekBarAccessible : public ShownValueAccessible {
public:
    explicit SeekBarAccessible(VideoSeekBar* bar) : ShownValueAccessible(bar, QAccessible::Slider) {}

    QString shownText() const override { return bar()->positionText(); }
    QVariant currentValue() const override { return shownSeconds(bar()->position()); }
    void setCurrentValue(const QVariant& value) override { bar()->seekTo(value.toDouble()); }
    // Never below the value: a length not learnt yet reads as where the playhead is.
    QVariant maximumValue() const override
    {
        return std::max(shownSeconds(bar()->duration()), shownSeconds(bar()->position()));
    }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return VideoSeekBar::keyStep; }

private:
    VideoSeekBar* bar() const { return static_cast<VideoSeekBar*>(widget()); }
};

QAccessibleInterface* seekBarFactory(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<VideoSeekBar*>(object))
        return new SeekBarAccessible(bar);
    return nullptr;
}

} // namespace

VideoSeekBar::VideoSeekBar(VideoPlaybackState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    Accessibility::installFactory(seekBarFactory);
    // Reached with Tab, never taken by a click: the viewer keeps its keys.
    setFocusPolicy(Qt::TabFocus);
    // Its arrow, Home and End keys move the playhead while it has the focus.
    // Page keys move it by a page (SeekBarKeys), never to another file.
    ViewerKeyFilter::letWidgetTakeKeys(this, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                              Qt::Key_PageUp, Qt::Key_PageDown});
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(Localization::text("播放进度"));
    // A reader hears where a pause or a step left the playhead; while the
    // video plays it is not told every second.
    const auto tellWhilePaused = [this] {
        update();
        tellIfPaused();
    };
    connect(&m_state, &VideoPlaybackState::changed, this, tellWhilePaused);
    connect(&m_state, &VideoPlaybackState::playbackChanged, this, tellWhilePaused);
}

void VideoSeekBar::tellIfPaused()
{
    const MediaPlayer* player = m_state.mediaPlayer();
    if (player && m_state.hasPlayer() && !player->isPaused()) {
        m_playedSinceTold = true;
        return;
    }
    // Hidden with the controls, it is told once they show again (showEvent).
    if (isVisible())
        tellReader();
}

void VideoSeekBar::tellReader()
{
    const QString text = positionText();
    // A pause after playing is news even where it stopped at the time last told.
    if (text == m_toldText && !m_playedSinceTold)
        return;
    m_toldText = text;
    m_playedSinceTold = false;
    if (!Accessibility::isActive())
        return;
    QAccessibleValueChangeEvent event(this, shownSeconds(position()));
    Accessibility::send(event);
}

QSize VideoSeekBar::sizeHint() const
{
    return {240, kBarHeight};
}

QSize VideoSeekBar::minimumSizeHint() const
{
    return {60, kBarHeight};
}

QRectF VideoSeekBar::track() const
{
    const double inset = handleWidth + 1;
    return QRectF(inset, (height() - kTrackHeight) / 2.0, std::max(1.0, width() - 2 * inset), kTrackHeight);
}

double VideoSeekBar::duration() const
{
    const MediaPlayer* player = m_state.mediaPlayer();
    return player && m_state.hasPlayer() ? player->duration() : 0;
}

double VideoSeekBar::position() const
{
    return m_state.shownPosition();
}

QString VideoSeekBar::positionText() const
{
    return m_timeText ? m_timeText() : ViewerTexts::playbackTimes(position(), duration());
}

void VideoSeekBar::seekTo(double seconds)
{
    MediaPlayer* player = m_state.mediaPlayer();
    if (!player || !m_state.hasPlayer() || !(duration() > 0) || !std::isfinite(seconds))
        return;
    seconds = std::clamp(seconds, 0.0, duration());
    if (m_state.isTrimming())
        seconds = std::clamp(seconds, m_state.trimRange().start,
                             std::max(m_state.trimRange().start, m_state.trimRange().end - player->frameDuration()));
    player->seek(seconds);
    update();
    tellReader();
}

void VideoSeekBar::keyPressEvent(QKeyEvent* event)
{
    const std::optional<double> to = SeekBarKeys::target(event->key(), event->modifiers(), position(), duration());
    if (!to) {
        QWidget::keyPressEvent(event);
        return;
    }
    seekTo(*to);
    event->accept();
}

void VideoSeekBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back after playing with the controls hidden: where the pause left it.
    if (!m_toldText.isEmpty())
        tellIfPaused();
}

void VideoSeekBar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void VideoSeekBar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

double VideoSeekBar::xOf(double seconds) const
{
    const QRectF t = track();
    const double length = duration();
    if (!(length > 0))
        return t.left();
    return t.left() + std::clamp(seconds / length, 0.0, 1.0) * t.width();
}

double VideoSeekBar::secondsAt(double x) const
{
    const QRectF t = track();
    return std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * duration();
}

void VideoSeekBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textPrimary, this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ink, 0.22));
    painter.drawRoundedRect(t, kTrackHeight / 2.0, kTrackHeight / 2.0);

    const double head = xOf(position());

    if (m_state.isTrimming()) {
        const QColor yellow = ThemeColor::color(LumvexTheme::Token::systemYellow, this);
        const double left = xOf(m_state.trimRange().start);
        const double right = xOf(m_state.trimRange().end);
        // The kept range: a yellow frame around the track between the handles.
        const QRectF range(left - handleWidth, 1, right - left + 2 * handleWidth, height() - 2);
        painter.setBrush(withAlpha(yellow, 0.25));
        painter.setPen(QPen(yellow, 2));
        painter.drawRoundedRect(range.adjusted(1, 1, -1, -1), 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(ink, 0.75));
        painter.drawRect(QRectF(QPointF(left, t.top()), QPointF(std::clamp(head, left, right), t.bottom())));
        for (const bool start : {true, false}) {
            const bool active = (m_state.activeTrimHandle() == VideoPlaybackState::TrimHandle::start) == start;
            const QRectF handle(start ? left - handleWidth : right, 1, handleWidth, height() - 2);
            QPainterPath shape;
            shape.addRoundedRect(handle, 3, 3);
            painter.setBrush(yellow);
            painter.drawPath(shape);
            // The grip, darker on the end the arrow keys move.
            painter.setBrush(QColor(0, 0, 0, active ? 170 : 90));
            painter.drawRoundedRect(QRectF(handle.center().x() - 1, handle.top() + 6, 2, handle.height() - 12), 1, 1);
        }
        painter.setBrush(ink);
        painter.drawRoundedRect(QRectF(head - 1.5, 3, 3, height() - 6), 1.5, 1.5);
        return;
    }

    painter.setBrush(withAlpha(ink, 0.85));
    painter.drawRoundedRect(QRectF(t.topLeft(), QPointF(head, t.bottom())), kTrackHeight / 2.0, kTrackHeight / 2.0);
    if (duration() > 0) {
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(head, height() / 2.0), kKnobRadius, kKnobRadius);
        if (hasFocus()) {
            // The keyboard is here: a ring in the accent colour round the knob.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::accent, this), 2));
            painter.drawEllipse(QPointF(head, height() / 2.0), kKnobRadius + 2.5, kKnobRadius + 2.5);
        }
    }
}

void VideoSeekBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !(duration() > 0)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double x = event->position().x();
    m_drag = Drag::seek;
    if (m_state.isTrimming()) {
        const double left = xOf(m_state.trimRange().start);
        const double right = xOf(m_state.trimRange().end);
        if (x >= left - handleWidth - 2 && x <= left + 2)
            m_drag = Drag::start;
        else if (x >= right - 2 && x <= right + handleWidth + 2)
            m_drag = Drag::end;
    }
    dragTo(x);
    event->accept();
}

void VideoSeekBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::none) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(event->position().x());
}

void VideoSeekBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag = Drag::none;
    QWidget::mouseReleaseEvent(event);
}

void VideoSeekBar::dragTo(double x)
{
    MediaPlayer* player = m_state.mediaPlayer();
    if (!player || !m_state.hasPlayer())
        return;
    switch (m_drag) {
    case Drag::start:
        // The handle's inner edge sits on the time.
        m_state.setTrimStart(secondsAt(x + handleWidth / 2.0));
        break;
    case Drag::end:
        m_state.setTrimEnd(secondsAt(x - handleWidth / 2.0));
        break;
    case Drag::seek: seekTo(secondsAt(x)); break;
    case Drag::none:
        break;
    }
    update();
}

void VideoSeekBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
