#include "Views/Viewer/ImageViewerView.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Services/FolderScanner.h"
#include "Services/MpvPlayer.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoToolbar.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The player stays clear of the name above and the video bars below.
constexpr int kVideoInsetTop = 64;
constexpr int kVideoGap = 8;
constexpr int kEdge = 16;
constexpr int kFailureSymbolSide = 44;

// A video the player cannot show: the warning, the reason and a way out.
class VideoFailureColumn : public QWidget {
public:
    explicit VideoFailureColumn(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_symbol = new QLabel(this);
        m_symbol->setAlignment(Qt::AlignCenter);
        m_text = new QLabel(codecText(), this);
        m_text->setFont(TextStyle::font(TextStyle::Style::body, font()));
        m_text->setAlignment(Qt::AlignCenter);
        openDefault = new QPushButton(Localization::text("用默认应用打开"), this);
        // The one thing to do with a video that cannot play: Tab reaches it.
        openDefault->setFocusPolicy(Qt::TabFocus);
        m_outcome = new QLabel(this);
        m_outcome->setFont(TextStyle::font(TextStyle::Style::body, font()));
        m_outcome->setAlignment(Qt::AlignCenter);
        m_outcome->hide();
        column->addWidget(m_symbol, 0, Qt::AlignHCenter);
        column->addWidget(m_text, 0, Qt::AlignHCenter);
        column->addWidget(openDefault, 0, Qt::AlignHCenter);
        column->addWidget(m_outcome, 0, Qt::AlignHCenter);
        restyle();
    }

    QPushButton* openDefault = nullptr;

    QString text() const { return m_text->text(); }

    // No application took the clip: said under the button that asked, as the
    // status line is not on screen over the viewer in every theme; the
    // button's description tells a reader.
    void showNothingOpened(const QString& path, const QString& text)
    {
        m_outcomePath = path;
        m_outcome->setText(text);
        m_outcome->setAccessibleName(text);
        m_outcome->show();
        openDefault->setAccessibleDescription(text);
    }
    // Another clip, or none that failed: what was said of the last one goes.
    // True when it went (the column's size changes).
    bool keepOutcomeOnlyFor(const QString& path)
    {
        if (m_outcomePath.isEmpty() || m_outcomePath == path)
            return false;
        m_outcomePath.clear();
        m_outcome->hide();
        m_outcome->clear();
        openDefault->setAccessibleDescription(QString());
        return true;
    }

    // Why the video shows no picture: the player's own failure (its library
    // is missing) when there is one, else the file's.
    void setReason(const QString& reason)
    {
        const QString text = reason.isEmpty() ? codecText() : reason;
        if (m_text->text() != text)
            m_text->setText(text);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            restyle();
        QWidget::changeEvent(event);
    }

private:
    static QString codecText() { return Localization::text("这个视频的编码无法在应用内播放"); }

    void restyle()
    {
        m_symbol->setPixmap(Symbols::icon(QStringLiteral("exclamationmark.triangle"), LumvexTheme::Token::textSecondary)
                                .pixmap(QSize(kFailureSymbolSide, kFailureSymbolSide), devicePixelRatioF()));
        for (QLabel* label : {m_text, m_outcome}) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, this));
            label->setPalette(p);
        }
    }

    QLabel* m_symbol = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_outcome = nullptr;
    QString m_outcomePath;
};

} // namespace

void ImageViewerView::buildVideo()
{
    VideoPlaybackState::PlayerFactory factory = m_services.makePlayer;
    if (!factory)
        factory = [] { return std::make_unique<MpvPlayer>(); };
    m_video = new VideoPlaybackState(std::move(factory), this);
    m_videoEdits = new VideoEdits(m_state, *m_video, m_services.editSaves, m_video);

    m_playerView = new VideoPlayerView(*m_video, this);
    m_playerView->installEventFilter(this);
    m_playerView->onStepImage = [this](int step) {
        if (step > 0)
            m_state.showNextImage();
        else
            m_state.showPreviousImage();
    };

    auto* failure = new VideoFailureColumn(this);
    m_videoFailure = failure;
    connect(failure->openDefault, &QPushButton::clicked, this, [this, failure] {
        if (!m_record)
            return;
        QPointer<VideoFailureColumn> column(failure);
        const QString path = m_record->path;
        const QString text = Localization::format("无法打开：%@", m_record->filename);
        m_state.openWithDefaultApplication(*m_record, [this, column, path, text] {
            // Only while that clip is still the one on screen.
            if (!column || !m_record || m_record->path != path)
                return;
            column->showNothingOpened(path, text);
            layoutVideo();
        });
    });

    VideoToolbar::Features features;
    features.compress = m_services.panes && bool(m_services.panes->videoCompressSheet);
    features.markup = m_services.panes && m_services.panes->editModes;
    m_videoToolbar = new VideoToolbar(m_state, *m_video, *m_videoEdits, *m_services.share, features, this);
    connect(m_videoToolbar, &VideoToolbar::compressRequested, this, [this] {
        if (!m_record || m_video->isTrimming() || m_video->isExportingCurrent())
            return;
        // Just the video on screen, whatever the browser has selected.
        m_state.openVideoCompressSheet({m_record->path});
    });

    connect(m_video, &VideoPlaybackState::changed, this, [this] { m_chrome.schedule(); });
    m_videoAnswerWait.setSingleShot(true);
    m_videoAnswerWait.setInterval(m_services.videoAnswerWait);
    connect(&m_videoAnswerWait, &QTimer::timeout, this, [this] { m_chrome.schedule(); });
    // The slideshow covers the screen; the video must not play on behind it.
    connect(&AppNotifications::instance(), &AppNotifications::slideshowWillStart, m_video,
            &VideoPlaybackState::pause);
}

void ImageViewerView::followVideo()
{
    if (m_record && isVideo()) {
        if (m_video->currentPath() != m_record->path) {
            showVideoPoster(*m_record);
            m_videoAnswerWait.start();
        }
        m_video->load(m_record->path);
        m_videoToolbar->setPath(m_record->path);
    } else {
        m_video->load(std::nullopt);
    }
}

// The grid's thumbnail stands in from the first frame of the viewer on,
// until the file's own first frame is read or the player draws. A picture
// with transparency is the grid's file icon, not a frame: no poster.
void ImageViewerView::showVideoPoster(const ImageRecord& record)
{
    // The player follows the file at once, so its first paint shows the
    // file's first frame if it was read ahead, else its name.
    const std::optional<QImage> thumbnail = m_services.thumbnails->fileMemoryOnly(record.path, placeholderPixelSize());
    const bool frame = thumbnail && !thumbnail->isNull() && !thumbnail->hasAlphaChannel();
    m_playerView->setPosterHint(record.path, frame ? *thumbnail : QImage());
}

void ImageViewerView::refreshVideoChrome()
{
    const bool video = isVideo() && m_record.has_value();
    const bool failed = videoFailed();
    if (failed || !video)
        m_playerView->setFullScreenShown(false);
    const bool hadFocus = m_playerView->hasFocus();
    auto* column = static_cast<VideoFailureColumn*>(m_videoFailure);
    if (column->keepOutcomeOnlyFor(failed ? m_record->path : QString()))
        layoutVideo();
    if (failed)
        column->setReason(m_video->unavailableReason());
    m_videoFailure->setVisible(failed);
    // A video that cannot play keeps the keys in the viewer, named first,
    // and taken while the video's area still shows: hidden with them, it
    // would pass them on to whatever follows it.
    nameKeyHomes();
    if (hadFocus && video && failed && isVisible())
        setFocus(Qt::OtherFocusReason);
    m_playerView->setVisible(video && !failed);
    m_videoToolbar->setVisible(video);
}

bool ImageViewerView::keysAwaitVideo() const
{
    if (!isVideo())
        return false;
    // Not loaded yet (inside follow()): the player's state is the file's before.
    if (m_video->currentPath() != m_record->path)
        return true;
    return m_video->isOpening() && m_videoAnswerWait.isActive();
}

bool ImageViewerView::videoFailed() const
{
    return isVideo() && m_video->currentPath() == m_record->path && m_video->loadFailed();
}

QString ImageViewerView::videoFailureText() const
{
    if (!videoFailed())
        return {};
    return static_cast<VideoFailureColumn*>(m_videoFailure)->text();
}

void ImageViewerView::layoutVideo()
{
    const int bottom = kEdge + m_videoToolbar->fullHeight() + kVideoGap;
    // Full screen, the player lies in a window of its own.
    if (!m_playerView->isFullScreenShown())
        m_playerView->setGeometry(rect().adjusted(kEdge, kVideoInsetTop, -kEdge, -bottom));
    const QSize failure = m_videoFailure->sizeHint();
    m_videoFailure->setGeometry(
        QRect(QPoint((width() - failure.width()) / 2, (height() - failure.height()) / 2), failure));
}
