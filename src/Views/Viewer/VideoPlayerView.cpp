#include "Views/Viewer/VideoPlayerView.h"

#include "App/Viewer/TimelineKeys.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Viewer/VideoStageGeometry.h"
#include "App/Viewer/ViewerTexts.h"
#include "Services/MediaPlayer.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoPosterQueue.h"
#include "Utilities/Localization.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ReadOnlyTextAccessible.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Viewer/FullScreenCover.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/QuietAccessibleText.h"
#include "Views/Viewer/VideoSeekBar.h"
#include "Views/Viewer/ViewerKeyFilter.h"
#include "Views/Viewer/ViewerCapsule.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kRingWidth = FocusRingLook::kBandWidth + FocusRingLook::kLineWidth;
constexpr int kHideAfterMilliseconds = 2500;

QToolButton* controlButton(QWidget* parent, const QString& symbol, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Reached with Tab, never taken by a click; Space and Return press it.
    button->setFocusPolicy(Qt::TabFocus);
    ViewerKeyFilter::letWidgetTakeKeys(button, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
    button->setIcon(Symbols::icon(symbol));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

constexpr const char* kTimeLabelName = "videoTime";

// The time beside the seek bar reads what it shows. Its accessible name is
// only the time a reader was last told: while it is set, QLabel sends no
// event of its own for each second of playback.
class TimeLabelAccessible : public QAccessibleWidget, public ReadOnlyTextAccessible {
public:
    explicit TimeLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<ReadOnlyTextAccessible*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Name ? shownText() : QAccessibleWidget::text(type);
    }
    QString shownText() const override { return static_cast<QLabel*>(widget())->text(); }
    QRect shownRect() const override { return rect(); }
};

QAccessibleInterface* timeLabelFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->objectName() == QLatin1String(kTimeLabelName))
        return new TimeLabelAccessible(label);
    return nullptr;
}

} // namespace

VideoPlayerView::VideoPlayerView(VideoPlaybackState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    // Read as a moving picture named after its file, not as an empty filler.
    Accessibility::setRole(this, QAccessible::Animation);

    auto* controls = new ViewerCapsule(this);
    m_controls = controls;
    controls->setMouseTracking(true);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(8);
    m_play = controlButton(controls, QStringLiteral("play.fill"), Localization::text("播放 / 暂停（空格）"));
    connect(m_play, &QToolButton::clicked, this, [this] { m_state.togglePlayPause(); });
    m_time = new QLabel(controls);
    m_time->setFont(TextStyle::monospaced(TextStyle::Style::caption, font()));
    Accessibility::installFactory(timeLabelFactory);
    m_time->setObjectName(QLatin1String(kTimeLabelName));
    m_time->setAccessibleName(timeText());
    m_seekBar = new VideoSeekBar(m_state, controls);
    // A reader of the bar hears the time beside it, "-:--" and all.
    m_seekBar->setTimeText([this] { return timeText(); });
    m_mute = controlButton(controls, QStringLiteral("speaker.wave.2.fill"), Localization::text("静音"));
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (MediaPlayer* player = m_state.mediaPlayer()) {
            player->setMuted(!player->isMuted());
            refreshPlayback();
        }
    });
    m_volume = new QSlider(Qt::Horizontal, controls);
    // Read as a percentage, and through our own interface, which leaves out
    // the tooltip that only repeats the name: set before anything a reader
    // hears of it, so it is the only interface the slider ever has.
    SliderAccessible::setReader(m_volume, [](int position) {
        return SliderAccessible::Reading{double(position), Localization::format("%lld%", qlonglong(position))};
    });
    m_volume->setRange(0, 100);
    m_volume->setFixedWidth(72);
    m_volume->setFocusPolicy(Qt::TabFocus);
    ViewerKeyFilter::letWidgetTakeKeys(m_volume, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                                                  Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown});
    m_volume->setAccessibleName(Localization::text("音量"));
    m_volume->setToolTip(Localization::text("音量"));
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (MediaPlayer* player = m_state.mediaPlayer(); player && player->volume() != value)
            player->setVolume(value);
    });
    m_fullScreen = controlButton(controls, QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                 Localization::text("全屏"));
    connect(m_fullScreen, &QToolButton::clicked, this, &VideoPlayerView::toggleFullScreen);
    // Reached with Tab like the other controls; Space and Return press them.
    m_cancelTrim = new QPushButton(Localization::text("取消"), controls);
    m_cancelTrim->setFocusPolicy(Qt::TabFocus);
    ViewerKeyFilter::letWidgetTakeKeys(m_cancelTrim, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
    connect(m_cancelTrim, &QPushButton::clicked, this, [this] { m_state.cancelTrimming(); });
    m_trim = new QPushButton(Localization::text("修剪"), controls);
    m_trim->setFocusPolicy(Qt::TabFocus);
    ViewerKeyFilter::letWidgetTakeKeys(m_trim, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
    m_trim->setDefault(true);
    connect(m_trim, &QPushButton::clicked, this, [this] { m_state.confirmTrimming(); });
    row->addWidget(m_play);
    row->addWidget(m_time);
    row->addWidget(m_seekBar, 1);
    row->addWidget(m_mute);
    row->addWidget(m_volume);
    row->addWidget(m_fullScreen);
    row->addWidget(m_cancelTrim);
    row->addWidget(m_trim);

    m_hideControls.setSingleShot(true);
    m_hideControls.setInterval(kHideAfterMilliseconds);
    connect(&m_hideControls, &QTimer::timeout, this, [this] {
        const MediaPlayer* player = m_state.mediaPlayer();
        // Never from under the pointer, nor from a control that has the keys.
        const QWidget* focus = QApplication::focusWidget();
        if (player && !player->isPaused() && !m_state.isTrimming()
            && !m_controls->geometry().contains(mapFromGlobal(QCursor::pos()))
            && !(focus && m_controls->isAncestorOf(focus)))
            m_controls->hide();
    });

    connect(&VideoPosterQueue::shared(), &VideoPosterQueue::ready, this,
            [this](const QString& path, const VideoPosterQueue::Poster& poster) {
                if (m_posterPath == path)
                    takePoster(poster.frame, poster.duration);
            });
    connect(&m_state, &VideoPlaybackState::changed, this, [this] { m_refresh.schedule(); });
    connect(&m_state, &VideoPlaybackState::playbackChanged, this, &VideoPlayerView::refreshPlayback);
    // Keys anywhere in the window bring the controls back (eventFilter).
    qApp->installEventFilter(this);
    refresh();
}

VideoPlayerView::~VideoPlayerView()
{
    // The controls go before QObject would drop the connection.
    disconnect(m_awaitingKeysLeave);
    if (m_posterPath)
        VideoPosterQueue::shared().leave(*m_posterPath);
    // The render context goes while the player is still there.
    dropSurface();
    if (m_fullScreenWindow) {
        // Gone while full screen: the window goes back as it was.
        if (QWidget* window = m_fullScreenWindow->parentWidget())
            window->setWindowState(m_homeWindowState);
        m_fullScreenWindow->deleteLater();
    }
}

void VideoPlayerView::refresh()
{
    // No video left to show (the viewer stepped to a picture or closed).
    if (isFullScreenShown() && !m_state.currentPath())
        setFullScreenShown(false);
    ensureSurface();
    followPoster();
    const bool trimming = m_state.isTrimming();
    // The range's buttons go with the range: the keys come back to the video
    // before they hide, never passing on to whatever follows them, and the
    // video reads as itself again before it is heard taking them.
    if (!trimming && m_wasTrimming)
        tellReader();
    if (!trimming && (m_trim->hasFocus() || m_cancelTrim->hasFocus()))
        FocusReturn::focus(this);
    m_trim->setVisible(trimming);
    m_cancelTrim->setVisible(trimming);
    m_mute->setVisible(!trimming);
    m_volume->setVisible(!trimming);
    m_fullScreen->setVisible(!trimming);
    if (trimming && !m_wasTrimming) {
        // The range picker takes the keys, read as the range with its keys
        // before the focus is told (or told as news when it had the focus).
        m_trimKeysTold = false;
        tellReader();
        setFocus(Qt::OtherFocusReason);
        m_controls->show();
    }
    m_wasTrimming = trimming;
    followPlayerInControls();
    refreshPlayback();
    tellReader();
    layoutChildren();
}

// The bar works only with a player. Only its controls on screen follow it:
// one out of sight (the bar aside or under a photo, or a control the trim
// leaves out) would tell a reader of each player that goes and comes, and
// catches up as it shows. Qt tells a reader that a focused control it
// disables took the keys, so a bar holding them waits until the step or the
// close that dropped the player has moved them on.
void VideoPlayerView::followPlayerInControls()
{
    const bool playable = m_state.hasPlayer();
    const bool holdsKeys = m_controls->isAncestorOf(QApplication::focusWidget());
    if (playable || !holdsKeys) {
        for (QWidget* control : m_controls->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible())
                control->setEnabled(playable);
        }
        return;
    }
    if (m_awaitingKeysLeave)
        return;
    m_awaitingKeysLeave = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_controls->isAncestorOf(now))
            return;
        disconnect(m_awaitingKeysLeave);
        m_awaitingKeysLeave = {};
        followPlayerInControls();
    });
}

void VideoPlayerView::setReading(const QString& name, const QString& description)
{
    m_readName = name;
    m_readDescription = description;
    tellReader();
}

void VideoPlayerView::tellReader()
{
    QString description = m_readDescription;
    if (m_state.isTrimming()) {
        const VideoPlaybackState::TimeRange& range = m_state.trimRange();
        description = ViewerTexts::trimDescription(range.start, range.end,
                                                   m_state.activeTrimHandle() == VideoPlaybackState::TrimHandle::end,
                                                   !m_trimKeysTold);
    }
    // The description first: a reader told the new name asks for it then.
    QuietAccessibleText::setDescription(this, description);
    QuietAccessibleText::setName(this, m_readName);
}

void VideoPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tellReader();
    if (m_controlsBehind)
        refreshPlayback();
}

bool VideoPlayerView::focusNextPrevChild(bool next)
{
    if (!m_state.isTrimming() || isFullScreenShown() || !isVisible())
        return QWidget::focusNextPrevChild(next);
    // The range's controls in the order they read, and the video itself, round.
    QList<QWidget*> stops{this};
    for (QWidget* w : {static_cast<QWidget*>(m_play), static_cast<QWidget*>(m_seekBar),
                       static_cast<QWidget*>(m_cancelTrim), static_cast<QWidget*>(m_trim)}) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void VideoPlayerView::followPoster()
{
    followPoster(m_state.currentPath());
}

void VideoPlayerView::setPosterHint(const QString& path, const QImage& picture)
{
    followPoster(path);
    if (m_posterIsFrame || picture.isNull())
        return;
    m_poster = picture;
    update();
}

void VideoPlayerView::followPoster(const std::optional<QString>& path)
{
    if (path == m_posterPath)
        return;
    if (m_posterPath)
        VideoPosterQueue::shared().leave(*m_posterPath);
    m_posterPath = path;
    m_poster = QImage();
    m_posterIsFrame = false;
    m_posterDuration = 0;
    update();
    if (!path)
        return;
    // The file's first frame, the one playback starts with, stands in while
    // the player starts and reads the file; read already when the clip was
    // opened from outside.
    const QScreen* shownOn = screen();
    const QSize pixels = shownOn ? shownOn->size() * shownOn->devicePixelRatio() : QSize(1920, 1080);
    const int side = std::max(pixels.width(), pixels.height());
    if (const std::optional<VideoPosterQueue::Poster> read = VideoPosterQueue::shared().show(*path, side))
        takePoster(read->frame, read->duration);
}

void VideoPlayerView::takePoster(const QImage& frame, double duration)
{
    m_posterDuration = duration;
    if (!frame.isNull()) {
        m_poster = frame;
        m_posterIsFrame = true;
        update();
    }
    refreshPlayback();
}

QRect VideoPlayerView::stageRect() const
{
    return VideoStageGeometry::layout(rect(), m_controls->sizeHint().height(), kRingWidth).stage;
}

QRect VideoPlayerView::pictureRect() const
{
    const QRect stage = stageRect();
    if (m_surface && m_surface->isVisible())
        return m_surface->geometry();
    if (!m_poster.isNull())
        return VideoStageGeometry::fitted(stage, m_poster.size());
    return stage;
}

void VideoPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (showsFocusRing()) {
        // Along the edge, outside the stage: the picture's window never covers it.
        FocusRing::draw(painter, this, QRectF(rect()), 0,
                        ThemeColor::color(LumvexTheme::Token::viewerBackground, this));
    }
    // Only until the player's picture covers it: the OpenGL one once it has
    // drawn a frame (its window shows what lay under it until then).
    const bool covered = m_surface && m_surface->isVisible() && (!m_renderWindow || m_renderWindow->framesShown() > 0);
    if (covered || !m_posterPath)
        return;
    if (!m_poster.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(VideoStageGeometry::fitted(stageRect(), m_poster.size()), m_poster);
        return;
    }
    // Nothing read yet (a slow disk, a network mount): the stage with the
    // file's name, so the clip opened is named from the first frame on.
    const QRect stage = stageRect();
    painter.fillRect(stage, ThemeColor::color(LumvexTheme::Token::viewerBackground, this));
    painter.setPen(ThemeColor::color(LumvexTheme::Token::textSecondary, this));
    painter.setFont(TextStyle::font(TextStyle::Style::body, font()));
    const QString name = QFileInfo(*m_posterPath).fileName();
    painter.drawText(stage.adjusted(kRingWidth * 4, 0, -kRingWidth * 4, 0), Qt::AlignCenter | Qt::TextWrapAnywhere,
                     name);
}

void VideoPlayerView::focusInEvent(QFocusEvent* event)
{
    // Back on the range picker, a reader hears its keys again: given before
    // Qt tells it of the focus.
    if (m_state.isTrimming()) {
        m_trimKeysTold = false;
        tellReader();
    }
    QWidget::focusInEvent(event);
    if (const std::optional<bool> ring = FocusKeys::ringAfterFocusIn(event->reason()))
        setFocusRing(*ring);
    else
        update(); // back from another window or a menu: drawn as it was
}

void VideoPlayerView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        update();
    else
        setFocusRing(false);
}

void VideoPlayerView::setFocusRing(bool shown)
{
    if (m_focusRing == shown)
        return;
    m_focusRing = shown;
    update();
}

void VideoPlayerView::refreshPlayback()
{
    // Out of sight (the viewer shows a photo), the bar tells a reader
    // nothing as the player goes and comes: it catches up as it shows.
    m_controlsBehind = !isVisible();
    if (m_controlsBehind)
        return;
    const MediaPlayer* player = m_state.hasPlayer() ? m_state.mediaPlayer() : nullptr;
    const bool paused = !player || player->isPaused();
    if (m_shownPaused != paused) {
        // Playing, the controls step aside after a while; paused, they stay.
        if (!paused)
            m_hideControls.start();
        m_shownPaused = paused;
        m_play->setIcon(Symbols::icon(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill")));
    }
    const QString text = timeText();
    if (m_time->text() != text)
        m_time->setText(text);
    if (player) {
        const int volume = int(std::lround(player->volume()));
        if (m_volume->value() != volume && !m_volume->isSliderDown()) {
            const QSignalBlocker blocker(m_volume);
            m_volume->setValue(volume);
        }
        if (m_shownMuted != player->isMuted()) {
            m_shownMuted = player->isMuted();
            m_mute->setIcon(Symbols::icon(*m_shownMuted ? QStringLiteral("speaker.slash.fill")
                                                        : QStringLiteral("speaker.wave.2.fill")));
            // The name says what a press does now.
            const QString name = Localization::text(*m_shownMuted ? "取消静音" : "静音");
            // Set only when it changes: Qt tells every setting of a name.
            if (m_mute->accessibleName() != name) {
                m_mute->setAccessibleName(name);
                m_mute->setToolTip(name);
            }
        }
    }
    if (paused && !m_controls->isVisible())
        m_controls->show();
    // A reader hears the time where a pause or a seek leaves it (Qt's event
    // for a new name), not each second of playback nor while it is aside.
    // While trimming the focused video tells the range itself.
    if (paused && !m_state.isTrimming() && m_time->isVisible() && m_time->accessibleName() != text)
        m_time->setAccessibleName(text);
    m_seekBar->update();
}

QString VideoPlayerView::timeText() const
{
    if (m_state.isTrimming())
        return ViewerTexts::trimRange(m_state.trimRange().start, m_state.trimRange().end);
    const MediaPlayer* player = m_state.hasPlayer() ? m_state.mediaPlayer() : nullptr;
    // Until the player knows the length, the one read with the first frame.
    double duration = player ? player->duration() : 0;
    if (duration <= 0 && m_posterPath && m_posterPath == m_state.currentPath())
        duration = m_posterDuration;
    return ViewerTexts::playbackTimes(m_state.shownPosition(), duration);
}

void VideoPlayerView::layoutChildren()
{
    const VideoStageGeometry::Layout layout =
        VideoStageGeometry::layout(rect(), m_controls->sizeHint().height(), kRingWidth);
    if (m_surface) {
        // The picture fitted whole above the bar; the viewer's backdrop shows around it.
        const QSize video = m_surfacePlayer ? m_surfacePlayer->videoSize() : QSize();
        const QRect target =
            m_state.hasPlayer() ? VideoStageGeometry::fitted(layout.stage, video) : QRect();
        // The picture's native window stays hidden until mpv has a frame:
        // shown before, it would hide the poster under a blank window (the
        // poster painted after it showed is clipped away by the server).
        const bool visible = !target.isEmpty() && (!m_renderWindow || m_renderWindow->hasFrame());
        m_surface->setGeometry(target);
        m_surface->setVisible(visible);
    }
    m_controls->setGeometry(layout.controls);
}

bool VideoPlayerView::eventFilter(QObject* watched, QEvent* event)
{
    // Any key in the window brings the controls back for a while, whichever
    // control has the focus: shown before the key acts, so Tab reaches them.
    // Full screen, only the keys on the cover.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* over = m_fullScreenWindow ? m_fullScreenWindow.data() : window();
        if (isVisible() && (widget == over || over->isAncestorOf(widget)))
            showControlsForAWhile();
    }
    // The bar back from aside takes the player it missed.
    if (watched == m_controls && event->type() == QEvent::Show)
        followPlayerInControls();
    return QWidget::eventFilter(watched, event);
}

void VideoPlayerView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        // Symbols take the new text colour.
        m_shownPaused.reset();
        m_shownMuted.reset();
        refreshFullScreenButton();
        refreshPlayback();
    }
    QWidget::changeEvent(event);
}

void VideoPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void VideoPlayerView::showControlsForAWhile()
{
    if (!m_controls->isVisible())
        m_controls->show();
    m_hideControls.start();
}

void VideoPlayerView::mouseMoveEvent(QMouseEvent* event)
{
    showControlsForAWhile();
    QWidget::mouseMoveEvent(event);
}

void VideoPlayerView::leaveEvent(QEvent* event)
{
    m_hideControls.start();
    QWidget::leaveEvent(event);
}

void VideoPlayerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_state.isTrimming())
        toggleFullScreen();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void VideoPlayerView::toggleFullScreen()
{
    setFullScreenShown(!isFullScreenShown());
}

void VideoPlayerView::setFullScreenShown(bool shown)
{
    if (shown == isFullScreenShown() || (shown && !parentWidget()))
        return;
    QPointer<VideoPlayerView> self(this);
    if (shown) {
        m_homeParent = parentWidget();
        m_homeGeometry = geometry();
        // Siblings paint in their order: note which one this lay under.
        m_homeAbove = nullptr;
        const QObjectList& siblings = m_homeParent->children();
        for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
            if (siblings[i]->isWidgetType()) {
                m_homeAbove = static_cast<QWidget*>(siblings[i]);
                break;
            }
        }
        QWidget* window = m_homeParent->window();
        // Leaving gives the keys back to this control (the Full Screen
        // button, the picture), not to what follows the cover in the window.
        m_focusBeforeFullScreen.remember(window->focusWidget(), window);
        m_homeWindowState = window->windowState();
        // Named as the file it plays before it takes the keys on the cover;
        // the control inside that has them lets go unheard as it moves.
        tellReader();
        FocusLanding::letGoBeforeMoving(this);
        auto* cover = new FullScreenCover(window, [self] { if (self) self->setFullScreenShown(false); },
                                          [self] { if (self) self->m_state.togglePlayPause(); });
        auto* layout = new QHBoxLayout(cover);
        layout->setContentsMargins(0, 0, 0, 0);
        m_fullScreenWindow = cover;
        // Within the same window the surface keeps its GL context.
        setParent(cover);
        layout->addWidget(this);
        show();
        cover->show();
        cover->raise();
        window->setWindowState((m_homeWindowState & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
        // Heard as the video with its file and place, never as the cover.
        if (!FocusLanding::land(this))
            cover->setFocus(Qt::OtherFocusReason);
        qApp->installEventFilter(this);
    } else {
        QWidget* cover = m_fullScreenWindow;
        m_fullScreenWindow = nullptr;
        QWidget* window = cover->parentWidget();
        // Named for leaving before the keys go back to it; they let go
        // unheard as the video moves home, and land once it is there.
        refreshFullScreenButton();
        FocusLanding::letGoBeforeMoving(this);
        setParent(m_homeParent);
        cover->hide();
        if (m_homeParent) {
            setGeometry(m_homeGeometry);
            if (m_homeAbove && m_homeAbove->parentWidget() == m_homeParent)
                stackUnder(m_homeAbove);
            show();
        }
        if (window) {
            window->setWindowState(m_homeWindowState);
            window->activateWindow();
        }
        cover->deleteLater();
    }
    refreshFullScreenButton();
    layoutChildren();
    showControlsForAWhile();
    if (!shown && m_homeParent)
        m_focusBeforeFullScreen.give(window(), this);
}

void VideoPlayerView::refreshFullScreenButton()
{
    const bool full = isFullScreenShown();
    m_fullScreen->setIcon(Symbols::icon(full ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                             : QStringLiteral("arrow.up.left.and.arrow.down.right")));
    const QString name = full ? Localization::text("退出全屏") : Localization::text("全屏");
    m_fullScreen->setToolTip(name);
    if (m_fullScreen->accessibleName() != name)
        m_fullScreen->setAccessibleName(name);
}

void VideoPlayerView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const std::optional<int> step = m_stepper.step(WheelStepper::Input::from(*event));
    if (!step)
        return;
    if (m_state.isTrimming()) {
        // The range picker's: a frame per step.
        m_state.nudgeTrimHandle(*step);
        return;
    }
    if (onStepImage)
        onStepImage(*step);
}

bool VideoPlayerView::takesTrimmingKey(const QKeyEvent& key) const
{
    if (!m_state.isTrimming())
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
        return true;
    default:
        // The handle moves by the seek bar's keys.
        return TimelineKeys::decide(key.key(), key.modifiers()).has_value();
    }
}

bool VideoPlayerView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (takesTrimmingKey(*key)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void VideoPlayerView::keyPressEvent(QKeyEvent* event)
{
    if (!takesTrimmingKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (const std::optional<TimelineKeys::Step> step = TimelineKeys::decide(event->key(), event->modifiers())) {
        m_trimKeysTold = true;
        m_state.stepTrimHandle(*step);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            m_state.confirmTrimming();
        break;
    case Qt::Key_Escape:
        if (!event->isAutoRepeat())
            m_state.cancelTrimming();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The other end of the range, as a drag on its grip takes it.
        m_trimKeysTold = true;
        m_state.setActiveTrimHandle(m_state.activeTrimHandle() == VideoPlaybackState::TrimHandle::start
                                        ? VideoPlaybackState::TrimHandle::end
                                        : VideoPlaybackState::TrimHandle::start);
        break;
    case Qt::Key_Space:
        m_state.togglePlayPause();
        break;
    default:
        break;
    }
}
