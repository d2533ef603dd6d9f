#include "Views/Viewer/ImageViewerView.h"

#include "Views/Common/Accessibility.h"
#include "Views/Viewer/FailurePlaceholder.h"

#include "App/Browser/GridLayout.h"
#include "App/Editor/ViewerEditController.h"
#include "App/State/AppState.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Viewer/ViewerTexts.h"
#include "App/Viewer/ViewerToolbarModel.h"
#include "Editing/AdjustmentExporter.h"
#include "Editing/AdjustmentPreviewer.h"
#include "Editing/CropExporter.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/ExportLog.h"
#include "Editing/MarkupExporter.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/Async.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/MenuEndLanding.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/MarkupOverlayView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include "Views/Viewer/QuietAccessibleText.h"
#include "Views/Viewer/SendButton.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ShareServices.h"
#include "Views/Viewer/ViewerBackdrop.h"
#include "Views/Viewer/ViewerFocusFrame.h"
#include "Views/Viewer/ViewerKeyFilter.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoToolbar.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kEdgeMargin = 16;
constexpr int kNameMaxWidth = 480;
constexpr int kNamePaddingH = 16;
constexpr int kNamePaddingV = 6;
constexpr int kSpinnerDelayMilliseconds = 250;
// The file's name over its place in the list, on a capsule; both one line,
// the name elided in its middle, at most 480 wide.
class NameCapsule : public ViewerCapsule {
public:
    explicit NameCapsule(QWidget* parent) : ViewerCapsule(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A label to a screen reader: the whole name, its place as description.
        Accessibility::setRole(this, QAccessible::StaticText);
        m_nameFont = TextStyle::font(TextStyle::Style::callout, font());
        m_positionFont = TextStyle::font(TextStyle::Style::caption, font());
    }

    void setTexts(const QString& name, const QString& position)
    {
        if (name == m_name && position == m_position)
            return;
        m_name = name;
        m_position = position;
        tellReader();
        updateGeometry();
        update();
    }

    QString shownName() const
    {
        return QFontMetrics(m_nameFont).elidedText(m_name, Qt::ElideMiddle, textWidth());
    }
    const QString& position() const { return m_position; }

    QSize sizeHint() const override
    {
        const QFontMetrics name(m_nameFont), position(m_positionFont);
        // Rounded up, or a name that just fits would be elided.
        const int text = int(std::ceil(std::max(QFontMetricsF(m_nameFont).horizontalAdvance(m_name),
                                                m_position.isEmpty()
                                                    ? 0.0
                                                    : QFontMetricsF(m_positionFont).horizontalAdvance(m_position))))
                         + 1;
        const int height = name.height() + (m_position.isEmpty() ? 0 : 1 + position.height()) + 2 * kNamePaddingV;
        return {std::min(kNameMaxWidth, text + 2 * kNamePaddingH), height};
    }

protected:
    // Hidden (an edit mode, the viewer closed) it tells nothing; shown, what it shows.
    void showEvent(QShowEvent* event) override
    {
        ViewerCapsule::showEvent(event);
        tellReader();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paint(painter, rect(), this);
        const QFontMetrics nameMetrics(m_nameFont);
        QRect line(kNamePaddingH, kNamePaddingV, textWidth(), nameMetrics.height());
        painter.setFont(m_nameFont);
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
        painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, shownName());
        if (m_position.isEmpty())
            return;
        const QFontMetrics positionMetrics(m_positionFont);
        line = QRect(kNamePaddingH, line.bottom() + 2, textWidth(), positionMetrics.height());
        painter.setFont(m_positionFont);
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textSecondary, this));
        painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
                         positionMetrics.elidedText(m_position, Qt::ElideMiddle, textWidth()));
    }

private:
    int textWidth() const { return std::max(0, width() - 2 * kNamePaddingH); }
    void tellReader()
    {
        QuietAccessibleText::setDescription(this, m_position);
        QuietAccessibleText::setName(this, m_name);
    }

    QFont m_nameFont;
    QFont m_positionFont;
    QString m_name;
    QString m_position;
};

// A turning ring while a picture loads.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(28, 28);
        m_turn.setInterval(80);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
        const QPointF centre = QRectF(rect()).center();
        for (int i = 0; i < 12; ++i) {
            const double angle = (i * 30 - 90) * M_PI / 180;
            QColor tick = ink;
            tick.setAlphaF(float(ink.alphaF() * (0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0)));
            painter.setPen(QPen(tick, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * 7,
                             centre + QPointF(std::cos(angle), std::sin(angle)) * 12);
        }
    }

private:
    QTimer m_turn;
    int m_step = 0;
};

} // namespace

ImageViewerView::ImageViewerView(AppState& state, Services services, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(services)
{
    // The keys' home for a video; Tab passes it by for the canvas and the bars.
    setFocusPolicy(Qt::ClickFocus);
    FocusLanding::setKeyHome(this, [this] { return keyHome(); });
    if (!m_services.thumbnails)
        m_services.thumbnails = &ThumbnailCache::shared();
    if (!m_services.share) {
        m_ownShare = std::make_unique<DesktopShareServices>();
        m_services.share = m_ownShare.get();
    }
    if (!m_services.images) {
        m_ownImages = std::make_unique<ViewerImageLoader>();
        m_services.images = m_ownImages.get();
    }

    m_backdrop = new ViewerBackdrop(*m_services.thumbnails, this);
    m_canvas = new ImageCanvasView(this);
    TextFieldKeyGuard::setKeyHome(this, m_canvas);
    updateCanvasBackground();
    connect(m_backdrop, &ViewerBackdrop::changed, this, &ImageViewerView::updateCanvasBackground);
    connect(m_canvas, &ImageCanvasView::zoomChanged, this, [this] {
        if (m_canvas->needsFullPicture())
            requestFullPicture();
    });
    m_canvas->onStepImage = [this](int step) {
        if (step > 0)
            m_state.showNextImage();
        else
            m_state.showPreviousImage();
    };
    m_canvas->onContextMenu = [this](const QPoint& at) {
        if (!m_record || isVideo())
            return;
        QMenu* menu = makeContextMenu();
        m_menuPresenter(*menu, at);
    };
    m_menuPresenter = [](QMenu& menu, const QPoint& at) { menu.popup(at); };

    m_spinner = new Spinner(this);
    m_failure = new FailurePlaceholder(this);
    m_nameCapsule = new NameCapsule(this);

    m_toolbar = new ViewerToolbar(m_state, *m_services.share, this);
    connect(m_toolbar, &ViewerToolbar::previousRequested, this, [this] { m_state.showPreviousImage(); });
    connect(m_toolbar, &ViewerToolbar::nextRequested, this, [this] { m_state.showNextImage(); });
    connect(m_toolbar, &ViewerToolbar::zoomRequested, this, [this](ZoomAction action) { m_canvas->applyZoom(action); });
    m_toolbar->sendButton()->setAction([this](std::function<void(bool)> done) {
        // Read and decoded off the main thread; refused while one is under way.
        return m_record && m_state.sendImageToPasteboardAsync(*m_record, std::move(done));
    });

    buildVideo();

    m_keys = new ViewerKeyFilter(this, {[this] { return keyContext(); },
                                        [this](ViewerKeyCommand command) { perform(command); }},
                                 this);

    buildEditModes();
    m_canvas->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // The canvas and a video's area are the viewer's key homes and mark their
    // own focus, as the overlays do.
    m_focusFrame = new ViewerFocusFrame(this);
    for (QWidget* w : {static_cast<QWidget*>(m_canvas), static_cast<QWidget*>(m_cropOverlay),
                       static_cast<QWidget*>(m_markupOverlay), static_cast<QWidget*>(m_playerView)})
        ViewerFocusFrame::leaveOut(w);

    connect(&m_state, &AppState::viewerImageChanged, this, &ImageViewerView::follow);
    // A file going to the Trash: the keys coming back from the question to
    // its picture or clip are not told while it still reads as the file
    // going; once the move is done the file after it is heard, with its place.
    connect(&m_state, &AppState::trashingFilesChanged, this, [this] {
        if (m_state.isTrashingFiles()) {
            if (isVisible() && m_record && !m_trashHold) {
                QWidget* part = keyHome();
                m_trashHold = TrashHold{m_record->path, false, part ? part : this};
                FocusLanding::hold(m_trashHold->part);
            }
        } else if (m_trashHold) {
            m_trashHold->ended = true;
            releaseTrashHold();
        }
    });
    connect(&m_state, &AppState::pendingViewerActionChanged, this, &ImageViewerView::tryConsumePendingViewerAction);
    connect(&m_canvasState, &ImageCanvasState::isLoadingChanged, this, &ImageViewerView::tryConsumePendingViewerAction);
    connect(&m_state, &AppState::viewerReloadTokenChanged, this, [this] {
        // An edit save was undone or redone on disk: its pictures are stale.
        reloadShown();
    });
    connect(&m_state, &AppState::displayedImagesChanged, this, [this] { m_chrome.schedule(); });
    connect(&m_canvasState, &ImageCanvasState::isLoadingChanged, this, &ImageViewerView::refreshLoadingChrome);
    connect(&m_canvasState, &ImageCanvasState::loadFailedChanged, this, &ImageViewerView::refreshLoadingChrome);

    follow();
    refreshLoadingChrome();
}

ImageViewerView::~ImageViewerView()
{
    m_keys->remove();
    ++m_loadSerial;
    // The picture's render context goes before the player it draws.
    delete m_playerView;
    m_playerView = nullptr;
    delete m_videoToolbar;
    m_videoToolbar = nullptr;
    delete m_video;
    m_video = nullptr;
}

ShellPanes::PaneFactory ImageViewerView::paneFactory()
{
    return [](const PaneContext& c) -> QWidget* {
        Services services;
        services.settings = c.settings;
        services.panes = c.panes;
        services.images = c.viewerImages;
        services.editSaves = c.editSaves;
        services.editPrompts = c.editPrompts;
        services.exportLog = c.exportLog;
        return new ImageViewerView(c.state, services);
    };
}

void ImageViewerView::updateCanvasBackground()
{
    m_canvas->setBackground(
        [this](QPainter& painter, const QRect& r) {
            // The canvas's viewport and the backdrop lie over each other.
            const QPoint shift = m_canvas->viewport()->mapTo(this, QPoint()) - m_backdrop->mapTo(this, QPoint());
            painter.save();
            painter.translate(-shift);
            m_backdrop->paintArea(painter, r.translated(shift));
            painter.restore();
        },
        m_backdrop->isUniform());
}

bool ImageViewerView::isVideo() const
{
    return m_record && FolderScanner::isVideoExtension(m_record->format.toLower());
}

int ImageViewerView::placeholderPixelSize() const
{
    // The size the grid asks its thumbnails at, so its cache answers.
    return GridLayout(m_state.thumbnailItemWidth(), 0).maxPixelSize();
}

// ---- chrome ----

void ImageViewerView::refreshChrome()
{
    auto* name = static_cast<NameCapsule*>(m_nameCapsule);
    // Closing, the capsule keeps its words: emptied on screen as the viewer
    // goes, it would be the last thing a reader is told of it.
    if (!m_record)
        return;
    const AppState::ViewerPosition position = m_state.viewerPosition();
    name->setTexts(DisplayName::oneLine(m_record->filename),
                   position.index ? ViewerTexts::positionText(*position.index, position.total) : QString());
    refreshLoadingChrome();
}

void ImageViewerView::nameKeyHomes()
{
    // Without a file the old names stay: the viewer is closing, and a closed
    // viewer tells a reader nothing.
    if (!m_record)
        return;
    const AppState::ViewerPosition position = m_state.viewerPosition();
    const QString shownName = DisplayName::oneLine(m_record->filename);
    const QString place = position.index ? ViewerTexts::positionText(*position.index, position.total) : QString();
    // The viewer itself reads as the file only while a video cannot play.
    // Emptied while it still has the keys, it would be heard blank before
    // they move on: its words go once they have (refreshLoadingChrome).
    const auto readAs = [this, &shownName](const QString& name, const QString& description) {
        // The window's control with the keys even while another window is
        // active: a reader comes back to it.
        if (name.isEmpty() && (hasFocus() || window()->focusWidget() == this))
            return;
        // Read as this very file a moment ago (it held the keys while the
        // video opened), it keeps its words while the file shows: a reader
        // still asking after that focus would hear it blank.
        if (name.isEmpty() && !accessibleName().isEmpty() && accessibleName() == shownName)
            return;
        QuietAccessibleText::setDescription(this, description);
        QuietAccessibleText::setName(this, name);
    };
    // The picture holds the focus, so a screen reader names the file from
    // it; a video's area instead. Only the one shown is named: the other,
    // hidden, keeps its old name until it shows again.
    if (isVideo()) {
        // Until its player answers, the video's area keeps the words of the
        // clip before: read as a video now, a clip that cannot play would be
        // heard as one before it is heard as what it is. One that cannot
        // play is not read as a video at all as its area goes.
        const bool opening = keysAwaitVideo();
        if (!opening && !videoFailed())
            m_playerView->setReading(shownName, place.isEmpty() ? Localization::text("视频")
                                                               : Localization::format("视频，%@", place));
        // A video that cannot play leaves the keys with the viewer itself:
        // it reads as the file, why it shows no picture, and its place. So
        // does the viewer that took the keys while the video opened, without
        // the why it does not know yet.
        const QString why = videoFailureText();
        if (!why.isEmpty())
            readAs(shownName, place.isEmpty() ? why : Localization::format("%@，%@", why, place));
        else if (opening && m_keysOnViewerWhileOpening)
            readAs(shownName, place);
        else
            readAs(QString(), QString());
    } else {
        readAs(QString(), QString());
        // The place first: a reader told the new name asks for the
        // description then, and would hear the old place.
        QuietAccessibleText::setDescription(m_canvas, place);
        QuietAccessibleText::setName(m_canvas, shownName);
    }
    releaseTrashHold();
}

void ImageViewerView::releaseTrashHold(bool now)
{
    if (!m_trashHold || (!now && !m_trashHold->ended))
        return;
    // The file after the one trashed is heard once the picture reads as it;
    // a file that stayed (the move failed) at once.
    const std::optional<ImageRecord>& wanted = m_state.viewerImage();
    QWidget* home = keyHome() ? keyHome() : this;
    const bool named = m_record && wanted && m_record->path == wanted->path
                       && (m_record->path == m_trashHold->path
                           || home->accessibleName() == DisplayName::oneLine(m_record->filename));
    if (!now && wanted && !named)
        return;
    const QPointer<QWidget> part = m_trashHold->part;
    m_trashHold.reset();
    if (!part)
        return;
    // With nothing left to show (the folder emptied) or the viewer hiding,
    // the keys go on to the browser, which is heard: the file isn't.
    if (!wanted || now) {
        FocusLanding::release(part, false);
        return;
    }
    // The file after is read by another part (a clip after a picture, one
    // that cannot play after one that can): the part held still reads as
    // the file gone, so the keys go on to the one that reads as the new.
    FocusLanding::release(part, part == home);
    if (part != home && part->hasFocus())
        FocusLanding::land(home, Qt::OtherFocusReason);
}

void ImageViewerView::refreshLoadingChrome()
{
    const bool video = isVideo();
    // Following a new clip, before the player has it: its state still
    // answers for the file before. follow() refreshes once it has.
    if (video && m_video->currentPath() != m_record->path)
        return;
    const bool loading = m_canvasState.isLoading();
    const bool failed = m_canvasState.loadFailed();
    // The keys follow the file between a picture's canvas and a video's area,
    // from a control of the kind of file left as well: left on a hidden
    // button, they would wait there unheard.
    QWidget* keys = QApplication::focusWidget();
    const auto holds = [keys](const QWidget* part) { return keys && (keys == part || part->isAncestorOf(keys)); };
    // From the photo bar too on a step: its buttons stand for the picture
    // left (the edits go off while the next one loads, and Qt would walk
    // the keys through each as it goes), and a reader asked for another file.
    const bool stepFromBar = std::exchange(m_stepFromBar, false);
    const bool hadFocus = keys == this || holds(m_canvas) || keys == m_playerView || holds(m_videoFailure)
                          || (video || stepFromBar ? holds(m_toolbar) : holds(m_playerView) || holds(m_videoToolbar));
    // While a video opens, the keys wait where they are, on the picture
    // left (kept on screen, empty, under the video), the video before or
    // the viewer itself, until the player says whether it can play it: the
    // first thing heard is then the clip as it is. From elsewhere (a bar
    // going away) the viewer takes them, read as the file and its place.
    const bool awaiting = video && keysAwaitVideo();
    const bool canvasWaits = awaiting && hadFocus && holds(m_canvas) && isVisible();
    if (!awaiting)
        m_keysOnViewerWhileOpening = false;
    else if (hadFocus && isVisible() && !canvasWaits && keys != m_playerView && keys != this)
        m_keysOnViewerWhileOpening = true;
    if (!video)
        m_canvas->setVisible(true);
    refreshVideoChrome();
    // Named before the keys land, so the focus event carries the file now shown.
    nameKeyHomes();
    // Closing, the keys stay where they are until the viewer hides, and
    // then go straight back to the browser.
    if (hadFocus && isVisible() && m_record) {
        QWidget* home = nullptr;
        if (!video)
            home = m_canvasState.isCropping() || m_canvasState.isMarkingUp() ? nullptr : m_canvas;
        else if (videoFailed() || m_keysOnViewerWhileOpening)
            home = this;
        else if (!awaiting)
            home = m_playerView;
        // Only onto a control on screen, never one merely not hidden.
        if (home && QApplication::focusWidget() != home && FocusLanding::canLand(home))
            home->setFocus(Qt::OtherFocusReason);
        // The words the viewer kept while it had the keys go now.
        if (!hasFocus())
            nameKeyHomes();
    }
    if (!awaiting)
        FocusLanding::release(this);
    // The picture hides once the keys have left it.
    if (video && !canvasWaits)
        m_canvas->setVisible(false);
    const bool editing = m_edits->isEditing();
    // The bar hides before it takes another file's buttons, and takes them
    // before it shows: a reader hears them once, from a bar on screen.
    const bool toolbarShown = !video && m_record.has_value() && !editing;
    if (!toolbarShown)
        m_toolbar->hide();
    if (m_record) {
        ViewerToolbarModel::EditButtons buttons = ViewerToolbarModel::editButtons(m_record->path, loading, failed, true);
        buttons.crop.enabled = buttons.crop.enabled && m_edits->canCropCurrentImage();
        buttons.rotate.enabled = buttons.rotate.enabled && m_edits->canAdjustCurrentImage();
        buttons.adjust.enabled = buttons.adjust.enabled && m_edits->canAdjustCurrentImage();
        buttons.markup.enabled = buttons.markup.enabled && m_edits->canMarkupCurrentImage();
        m_toolbar->setEditButtons(buttons);
    }
    m_toolbar->setVisible(toolbarShown);
    m_cropBar->setVisible(!video && m_record.has_value() && m_canvasState.isCropping());
    m_adjustPanel->setVisible(!video && m_record.has_value() && !m_canvasState.isCropping()
                              && m_canvasState.isAdjusting());
    m_markupBar->setVisible(!video && m_record.has_value() && !m_canvasState.isCropping()
                            && !m_canvasState.isAdjusting() && m_canvasState.isMarkingUp());
    m_nameCapsule->setVisible(m_record.has_value() && !editing);
    if (m_record && !video && failed)
        static_cast<FailurePlaceholder*>(m_failure)->setError(m_failureError);
    m_failure->setVisible(m_record && !video && failed);
    if (!loading || video) {
        m_spinner->hide();
    } else if (!m_spinner->isVisible()) {
        // A quick decode never flashes a spinner.
        const quint64 serial = m_loadSerial;
        QTimer::singleShot(kSpinnerDelayMilliseconds, this, [this, serial] {
            if (serial == m_loadSerial && m_canvasState.isLoading())
                m_spinner->show();
        });
    }
    layoutLayers();
}

void ImageViewerView::layoutLayers()
{
    const QRect area = rect();
    m_backdrop->setGeometry(area);
    m_canvas->setGeometry(area);
    layoutVideo();
    const QSize failure = m_failure->sizeHint();
    m_failure->setGeometry(QRect(QPoint((width() - failure.width()) / 2, (height() - failure.height()) / 2), failure));
    const QSize spinner = m_spinner->size();
    m_spinner->move((width() - spinner.width()) / 2, (height() - spinner.height()) / 2);

    QSize name = m_nameCapsule->sizeHint();
    name.setWidth(std::min(name.width(), std::max(0, width() - 2 * kEdgeMargin)));
    m_nameCapsule->setGeometry(QRect(QPoint((width() - name.width()) / 2, kEdgeMargin), name));

    m_cropOverlay->setGeometry(QRect(m_canvas->viewport()->mapTo(this, QPoint()), m_canvas->viewport()->size()));
    m_markupOverlay->setGeometry(m_cropOverlay->geometry());
    m_markupBar->setAvailableWidth(width());
    m_toolbar->setAvailableWidth(std::max(0, width() - 2 * kEdgeMargin));
    for (QWidget* bar : {static_cast<QWidget*>(m_toolbar), static_cast<QWidget*>(m_videoToolbar),
                         static_cast<QWidget*>(m_cropBar), static_cast<QWidget*>(m_adjustPanel),
                         static_cast<QWidget*>(m_markupBar)}) {
        QSize size = bar->sizeHint();
        size.setWidth(std::min(size.width(), std::max(0, width() - 2 * kEdgeMargin)));
        bar->setGeometry(QRect(QPoint((width() - size.width()) / 2, height() - kEdgeMargin - size.height()), size));
    }
    m_spinner->raise();
    m_failure->raise();
    m_nameCapsule->raise();
    m_cropOverlay->raise();
    m_markupOverlay->raise();
    m_toolbar->raise();
    m_videoToolbar->raise();
    m_cropBar->raise();
    m_adjustPanel->raise();
    m_markupBar->raise();
}

ViewerFocusFrame* ImageViewerView::focusFrame() const
{
    return m_focusFrame;
}

QString ImageViewerView::shownName() const
{
    return static_cast<NameCapsule*>(m_nameCapsule)->shownName();
}

QString ImageViewerView::shownPosition() const
{
    return static_cast<NameCapsule*>(m_nameCapsule)->position();
}

bool ImageViewerView::showsFailure() const
{
    return m_failure->isVisibleTo(this);
}

// ---- widget events ----

bool ImageViewerView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_canvas || watched == m_playerView))
        holdLandingFromMenu(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
    // A scroll bar coming or going resizes the viewport alone: the overlays
    // keep covering exactly what it shows.
    if (watched == m_canvas->viewport() && event->type() == QEvent::Resize) {
        m_cropOverlay->setGeometry(QRect(m_canvas->viewport()->mapTo(this, QPoint()), m_canvas->viewport()->size()));
        m_markupOverlay->setGeometry(m_cropOverlay->geometry());
    }
    return QWidget::eventFilter(watched, event);
}

// The keys come back to the picture or the clip from a menu before its
// choice runs: one that opens a window (a sheet, the watermark editor) would
// be heard after the file. Qt tells the focus as this event returns, so it
// is held, and the menu's end tells it once the choice has run, unless a
// window opened or another hold (a trash, a save) tells it later.
void ImageViewerView::holdLandingFromMenu(QWidget* part, Qt::FocusReason reason)
{
    if (!Accessibility::isActive() || (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason))
        return;
    FocusLanding::hold(part);
    QMetaObject::invokeMethod(this, [this, part = QPointer<QWidget>(part)] {
        if (!part)
            return;
        const auto tell = [this, part](bool heard) {
            const bool heldElsewhere = (m_trashHold && m_trashHold->part == part)
                                       || (part == m_canvas && m_canvasState.isSaving());
            if (!part || heldElsewhere)
                return;
            FocusLanding::release(part, false);
            // Qt tells nothing itself when the keys never left the part.
            if (heard && part->hasFocus()) {
                QAccessibleEvent focus(part, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        };
        if (!MenuEndLanding::tellsLandingOf(part, tell))
            tell(true);
    }, Qt::QueuedConnection);
}

void ImageViewerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void ImageViewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown before the state's new file reached it (the shell follows the
    // same change first): it follows now, so the keys land on that file,
    // never on a picture still named for none.
    const std::optional<ImageRecord>& wanted = m_state.viewerImage();
    if (wanted && (!m_record || m_record->path != wanted->path))
        follow();
    m_keys->install();
    layoutLayers();
    // A video still opening: the viewer takes the keys, read as the file,
    // until its player answers; told only then, where they are then (the
    // video's area moments later would be a second landing).
    if (keysAwaitVideo()) {
        m_keysOnViewerWhileOpening = true;
        FocusLanding::hold(this);
    }
    nameKeyHomes();
    QWidget* home = !isVideo() ? static_cast<QWidget*>(m_canvas) : keyHome();
    if (!home || !FocusLanding::canLand(home))
        home = this;
    // Qt tells a reader that the viewer shows only once this returns, after
    // the focus landing here: a reader would hear the keys land on a part
    // it still holds hidden (its parts have told already).
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    home->setFocus(Qt::OtherFocusReason);
}

void ImageViewerView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (QWidget* home = keyHome())
        home->setFocus(event->reason());
}

QWidget* ImageViewerView::keyHome() const
{
    // A picture's keys and ring are its canvas's, a video's its area's.
    if (!isVideo() && m_canvas->isVisible() && !m_canvasState.isCropping() && !m_canvasState.isMarkingUp())
        return m_canvas;
    // A video's area once its player has taken the file; the viewer itself
    // while it opens or when it cannot play.
    if (isVideo() && m_playerView->isVisible() && !videoFailed() && !m_keysOnViewerWhileOpening)
        return m_playerView;
    return nullptr;
}

void ImageViewerView::hideEvent(QHideEvent* event)
{
    m_keys->remove();
    FocusLanding::release(this);
    releaseTrashHold(true);
    if (!event->spontaneous() && isAncestorOf(QApplication::focusWidget()))
        returnFocusToBrowser();
    QWidget::hideEvent(event);
}

void ImageViewerView::returnFocusToBrowser()
{
    // The shell shows the browser in the same turn: give it the keys then.
    QPointer<QWidget> parent = parentWidget();
    QTimer::singleShot(0, this, [this, parent] {
        if (!parent || isVisible())
            return;
        // Inside the main window: to what had the keys before it opened.
        if (ContentView::giveFocusBack(parent))
            return;
        // The browser pane by name, never the first scroll area of another
        // pane (the information card's text would take the keys).
        if (ContentView::focusBrowser(parent) && QApplication::focusWidget()
            && QApplication::focusWidget()->window() == window() && !isAncestorOf(QApplication::focusWidget())
            && !TextFieldKeyGuard::isTextField(QApplication::focusWidget())
            && !qobject_cast<QLabel*>(QApplication::focusWidget()))
            return;
        for (QWidget* pane : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (pane == this || !pane->isVisible())
                continue;
            for (QWidget* w : pane->findChildren<QAbstractScrollArea*>()) {
                if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
    });
}

void ImageViewerView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
