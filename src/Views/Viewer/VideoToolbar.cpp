/*
 * Builds the viewer's video toolbar as two stacked slots. The upper one shows work in progress, or
 * a banner for the file just written with an optional note above it; the lower one shows the
 * control bar, or the trimming hint in its place. Buttons hold no state: a click calls into the
 * playback state, the edits or the app state, and the playback state's change signal brings
 * control back to refresh(), which reads everything anew and sets what is visible, enabled and
 * written. A file watcher, the note and the show event lead to the same refresh(). Icons and
 * colours are redone apart from it, when the palette changes.
 */
#include "Views/Viewer/VideoToolbar.h"

#include "App/State/AppState.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Viewer/ViewerTexts.h"
#include "Editing/EditableFormats.h"
#include "Services/MediaPlayer.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/ProminentButton.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/ToolButtonAccessible.h"
#include "Views/Common/ValueMenu.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ToolbarDivider.h"
#include "Views/Viewer/ViewerCapsule.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QAccessibleWidget>
#include <QActionGroup>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The gap between the two slots; fullHeight() counts it too, so both must use this one value.
constexpr int kSlotSpacing = 8;
constexpr int kBarSpacing = 16;
constexpr int kStatusSpacing = 10;
constexpr int kProgressWidth = 160;
constexpr int kBannerMaxWidth = 560;
// The dynamic property in which an icon button keeps its symbol's name, so refreshIcons() can draw
// the icon again without a list of the buttons.
const char* const kSymbolProperty = "lumvexSymbol";

// A thin linear bar of the export's progress, or a sweep while the work
// cannot say how far it is.
class ProgressLine : public QWidget {
public:
    // The timer is set up but not started: the line begins as a plain bar at 0 and sweeps only
    // once setBusy(true) is called.
    explicit ProgressLine(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kProgressWidth, 6);
        m_sweep.setInterval(kSweepIntervalMilliseconds);
        // The step runs 0 to 29 and wraps to 0; at 40 ms each, one pass takes 1.2 seconds.
        connect(&m_sweep, &QTimer::timeout, this, [this] {
            m_sweepStep = (m_sweepStep + 1) % kSweepSteps;
            update();
        });
    }
    void setValue(double value)
    {
        // Ends a sweep before the value is compared. An export starting at the value already kept,
        // say 0 after a capture, would otherwise return early and go on sweeping.
        setBusy(false);
        if (value == m_value)
            return;
        m_value = value;
        update();
    }
    // The running timer is itself the busy flag. The step is not reset, so a new sweep goes on
    // from where the last one stopped.
    void setBusy(bool busy)
    {
        // refresh() may call this many times during one capture. Starting a running QTimer begins
        // its interval again, so without this check calls closer than 40 ms apart would hold the
        // sweep still.
        if (busy == m_sweep.isActive())
            return;
        if (busy)
            m_sweep.start();
        else
            m_sweep.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor track = ThemeColor::color(LumvexTheme::Token::textPrimary, this);
        // Multiplied rather than set, so a theme colour that is already translucent keeps its
        // share.
        track.setAlphaF(track.alphaF() * 0.15f);
        painter.setBrush(track);
        const QRectF r = rect();
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setBrush(ThemeColor::color(LumvexTheme::Token::accent, this));
        if (m_sweep.isActive()) {
            // A third of the track running from left to right, clipped to it.
            const double width = r.width() / 3;
            // Step 0 puts the piece just outside the left edge and step 29 just outside the right
            // one, hence the division by steps − 1. On the 160 wide line the piece is 53.3 wide
            // and its left edge goes from −53.3 to 160.
            const double left = -width + (r.width() + width) * m_sweepStep / (kSweepSteps - 1);
            painter.setClipRect(r);
            painter.drawRoundedRect(QRectF(left, r.top(), width, r.height()), r.height() / 2, r.height() / 2);
            return;
        }
        // A value of 0.42 fills 67.2 of the 160 pixels. The value is kept as given and clamped
        // only here, so one out of range cannot draw past the track.
        const QRectF done(r.topLeft(), QSizeF(r.width() * std::clamp(m_value, 0.0, 1.0), r.height()));
        if (done.width() > 0)
            painter.drawRoundedRect(done, r.height() / 2, r.height() / 2);
    }

private:
    static constexpr int kSweepSteps = 30;
    static constexpr int kSweepIntervalMilliseconds = 40;
    // The share done, 0 to 1; not used for painting while the sweep runs.
    double m_value = 0;
    QTimer m_sweep;
    int m_sweepStep = 0;
};

// Reached with Tab, never taken by a click (the viewer keeps its keys);
// Space and Return press it while it has the focus.
void reachableByTab(QWidget* control)
{
    control->setFocusPolicy(Qt::TabFocus);
    ViewerKeyFilter::letWidgetTakeKeys(control, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
}

// The rate button to a screen reader: a menu button named with the rate in
// use, whose entries are in the tree even while its menu is closed. The name
// follows the rate shown, so the text's own change is the one event that
// tells it.
class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    // Only the name is made here, from the button's text at the moment of asking, so it cannot lag
    // behind the rate shown. Other texts come from the base class.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return Localization::format("播放速度：%@", static_cast<QToolButton*>(widget())->text());
        return QAccessibleWidget::text(type);
    }

    // The menu is the one child. childCount(), child() and indexOfChild() have to agree on this,
    // or a reader walking the tree loses its place.
    int childCount() const override { return menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && menu() && child->object() == menu() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }
    // Only the menu action is listed, but doAction() takes the press action as well and does the
    // same for it.
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            ToolButtonAccessible::showMenuLater(static_cast<QToolButton*>(widget()));
    }

private:
    // The cast holds because menuButtonFactory() makes this interface for a QToolButton and
    // nothing else.
    QMenu* menu() const { return static_cast<QToolButton*>(widget())->menu(); }
};

// Marks the tool buttons that menuButtonFactory() should describe; the others keep their usual
// interface.
constexpr const char* kMenuButton = "lumvexMenuButton";

// Null means "not mine" and leaves the object to the other factories, so this one must not claim
// tool buttons without the mark.
QAccessibleInterface* menuButtonFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    if (button && button->property(kMenuButton).toBool())
        return new MenuButtonAccessible(button);
    return nullptr;
}

// Leaves the button without a picture: only the symbol's name is stored, and refreshIcons() sets
// the icon. A button added after the constructor's call to it stays blank until the next palette
// change. The tooltip also serves as the accessible name, which control() searches by.
QToolButton* iconButton(QWidget* parent, const QString& symbol, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    reachableByTab(button);
    button->setProperty(kSymbolProperty, symbol);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

QPushButton* textButton(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    reachableByTab(button);
    button->setAccessibleName(text);
    return button;
}

QHBoxLayout* capsuleRow(ViewerCapsule* capsule, int horizontal, int vertical, int spacing)
{
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(horizontal, vertical, horizontal, vertical);
    row->setSpacing(spacing);
    return row;
}

} // namespace

VideoToolbar::VideoToolbar(AppState& state, VideoPlaybackState& video, VideoEdits& edits, ShareServices& share,
                           Features features, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_video(video)
    , m_edits(edits)
    , m_features(features)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSlotSpacing);
    const QFont callout = TextStyle::font(TextStyle::Style::callout, font());

    // Top slot: the export's progress…
    m_progress = new ViewerCapsule(this);
    QHBoxLayout* progressRow = capsuleRow(m_progress, 14, 6, kStatusSpacing);
    m_progressBar = new ProgressLine(m_progress);
    m_progressLabel = new QLabel(m_progress);
    // Digits of equal width keep the capsule from twitching as the percentage counts up.
    m_progressLabel->setFont(TextStyle::monospaced(TextStyle::Style::callout, font()));
    progressRow->addWidget(m_progressBar, 0, Qt::AlignVCenter);
    progressRow->addWidget(m_progressLabel);

    // …or the banner of the file just written.
    m_banner = new ViewerCapsule(this);
    m_banner->setMaximumWidth(kBannerMaxWidth);
    QHBoxLayout* bannerRow = capsuleRow(m_banner, 14, 6, kStatusSpacing);
    m_bannerIcon = new QLabel(m_banner);
    // Takes the row's spare width and shortens a long file name, so the buttons beside it stay
    // whole within the banner's maximum width.
    m_bannerName = new ElidedLabel(m_banner);
    m_bannerName->setFont(callout);
    m_bannerName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_bannerName->setMinimumWidth(40);
    m_bannerMarkup = new ProminentButton(Localization::text("标注"), m_banner);
    m_bannerMarkup->setAccessibleName(m_bannerMarkup->text());
    reachableByTab(m_bannerMarkup);
    connect(m_bannerMarkup, &QPushButton::clicked, &m_edits, &VideoEdits::markUpOutput);
    m_bannerShare = new ShareButton(state, share, m_banner);
    reachableByTab(m_bannerShare);
    m_bannerShare->setTitle(Localization::text("分享"));
    QPushButton* reveal = textButton(m_banner, Localization::text("在文件管理器中显示"));
    connect(reveal, &QPushButton::clicked, &m_edits, &VideoEdits::revealOutput);
    m_bannerDismiss = iconButton(m_banner, QStringLiteral("xmark"), Localization::text("关闭"));
    connect(m_bannerDismiss, &QToolButton::clicked, &m_edits, &VideoEdits::dismissOutput);
    bannerRow->addWidget(m_bannerIcon);
    bannerRow->addWidget(m_bannerName, 1);
    bannerRow->addWidget(m_bannerMarkup);
    bannerRow->addWidget(m_bannerShare);
    bannerRow->addWidget(reveal);
    bannerRow->addWidget(m_bannerDismiss);

    m_revealNote = new ViewerCapsule(this);
    m_revealNote->setMaximumWidth(kBannerMaxWidth);
    QHBoxLayout* noteRow = capsuleRow(m_revealNote, 14, 6, kStatusSpacing);
    m_revealFallback = new RevealFallback(m_revealNote);
    // These buttons are made inside RevealFallback, so they are found by search and given the same
    // focus rule as the toolbar's own.
    for (QPushButton* button : m_revealFallback->findChildren<QPushButton*>()) {
        reachableByTab(button);
        // Escape on the note closes the note, not the viewer.
        ViewerKeyFilter::letWidgetTakeKeys(button, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape});
    }
    noteRow->addWidget(m_revealFallback);
    m_revealNote->hide();
    // Visibility is decided in refresh() alone; closing the note only asks for another look.
    connect(m_revealFallback, &RevealFallback::dismissed, this, [this] { refresh(); });
    // The path goes in before refresh(), which compares the note's paths with the last output. A
    // failure about any other file therefore leaves the note hidden.
    connect(&m_edits, &VideoEdits::revealFailed, this, [this](const QString& path) {
        m_revealFallback->showFor({path});
        refresh();
    });

    // Bottom slot: the trimming hint…
    m_hint = new ViewerCapsule(this);
    QHBoxLayout* hintRow = capsuleRow(m_hint, 16, 8, 0);
    // Short lines, the keys too: the capsule fits the viewer at its narrowest.
    auto* hintText = new QLabel(Localization::text("拖动黄色手柄，或按 ← → 移动、↑ ↓ 换手柄\n"
                                                   "Shift+← → 一秒，Page Up/Down 十秒，Home/End 到两端\n"
                                                   "Enter 或“修剪”另存为副本，Esc 或“取消”放弃"),
                                m_hint);
    hintText->setAlignment(Qt::AlignHCenter);
    hintText->setFont(callout);
    hintRow->addWidget(hintText);

    // …or the control bar.
    m_bar = new ViewerCapsule(this);
    QHBoxLayout* row = capsuleRow(m_bar, 16, 8, kBarSpacing);
    QToolButton* previous = iconButton(m_bar, QStringLiteral("chevron.left"), Localization::text("上一个（←）"));
    QToolButton* next = iconButton(m_bar, QStringLiteral("chevron.right"), Localization::text("下一个（→）"));
    // Previous and next act on the app state and are not among the controls refresh() disables, so
    // they work without a player too.
    connect(previous, &QToolButton::clicked, this, [this] { m_state.showPreviousImage(); });
    connect(next, &QToolButton::clicked, this, [this] { m_state.showNextImage(); });
    m_playPause = iconButton(m_bar, QStringLiteral("playpause"), Localization::text("播放 / 暂停（空格）"));
    connect(m_playPause, &QToolButton::clicked, this, [this] { m_video.togglePlayPause(); });

    Accessibility::installFactory(menuButtonFactory);
    m_rate = new QToolButton(m_bar);
    // The factory looks for this mark when the button's interface is first asked for, and Qt then
    // keeps that interface, so it is set right after creation.
    m_rate->setProperty(kMenuButton, true);
    m_rate->setAutoRaise(true);
    reachableByTab(m_rate);
    m_rate->setPopupMode(QToolButton::InstantPopup);
    m_rate->setToolTip(Localization::text("播放速度"));
    m_rate->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    // The bar's, not the button's: the button's enabling, which follows the
    // player, would reach the closed menu and tell a reader of a hidden one.
    m_rateMenu = new QMenu(Localization::text("倍速"), this);
    m_rateMenu->setFont(m_rate->font());
    auto* rates = new QActionGroup(m_rateMenu);
    rates->setExclusive(true);
    for (const float rate : VideoPlaybackState::rates) {
        QAction* action = m_rateMenu->addAction(ViewerTexts::rateLabel(rate));
        action->setCheckable(true);
        // Stored as a double and narrowed back when the menu opens. Going from float to double and
        // back loses nothing, so the exact comparison there is sound.
        action->setData(double(rate));
        rates->addAction(action);
        // Listens to triggered, not toggled: setting the tick as the menu opens emits only
        // toggled, and so never sets the rate.
        connect(action, &QAction::triggered, this, [this, rate] { m_video.setRate(rate); });
    }
    m_rate->setMenu(m_rateMenu);
    FocusLanding::chooseBeforeClosing(m_rateMenu, m_rate);
    // The tick is set at each opening from the rate in use, which may have changed by other means
    // than this menu.
    connect(m_rateMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_rateMenu->actions())
            action->setChecked(float(action->data().toDouble()) == m_video.rate());
    });
    ValueMenu::opensOnChoice(m_rateMenu);

    m_rotate = iconButton(m_bar, QStringLiteral("rotate.right"),
                          Localization::text("向右旋转 90°（回车另存副本，ESC 放弃）"));
    // Turns count 0 to 3: from 3 the next click gives (3 + 1) % 4 = 0, the upright picture, and
    // refresh() then hides the save button. Whether editing is possible is asked again at the
    // click, not read off the button's enabled state.
    connect(m_rotate, &QToolButton::clicked, this, [this] {
        if (m_edits.canEditVideo())
            m_video.applyTurns((m_video.quarterTurns() + 1) % 4);
    });
    m_saveTurned = new ProminentButton(Localization::text("另存旋转后的视频"), m_bar);
    m_saveTurned->setAccessibleName(m_saveTurned->text());
    reachableByTab(m_saveTurned);
    // Its place is kept while it is hidden: appearing, it moves no other key,
    // so a second quick click on rotate turns again and never saves.
    QSizePolicy keepPlace = m_saveTurned->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_saveTurned->setSizePolicy(keepPlace);
    connect(m_saveTurned, &QPushButton::clicked, &m_edits, &VideoEdits::saveRotatedVideo);
    m_trim = iconButton(m_bar, QStringLiteral("scissors"), Localization::text("修剪：拖动黄色手柄选范围，另存为副本"));
    connect(m_trim, &QToolButton::clicked, &m_edits, &VideoEdits::trimVideo);
    m_capture = iconButton(m_bar, QStringLiteral("camera"), Localization::text("截取当前画面，存为 JPEG"));
    connect(m_capture, &QToolButton::clicked, &m_edits, &VideoEdits::captureFrame);
    // Made only when the feature is on, so each later use tests the pointer first.
    if (m_features.compress) {
        m_compress = iconButton(m_bar, QStringLiteral("film.stack"), Localization::text("压缩视频…"));
        connect(m_compress, &QToolButton::clicked, this, &VideoToolbar::compressRequested);
    }
    m_share = new ShareButton(state, share, m_bar);
    reachableByTab(m_share);

    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(new ToolbarDivider(m_bar));
    row->addWidget(m_playPause);
    row->addWidget(m_rate);
    row->addWidget(new ToolbarDivider(m_bar));
    row->addWidget(m_rotate);
    row->addWidget(m_saveTurned);
    row->addWidget(m_trim);
    row->addWidget(m_capture);
    if (m_compress)
        row->addWidget(m_compress);
    row->addWidget(new ToolbarDivider(m_bar));
    row->addWidget(m_share);

    // Hidden widgets take no room in the column, so a slot with nothing to show closes up.
    // Centring lets each capsule keep its own width. The note and the banner can be visible
    // together; the other pairs in a slot exclude each other.
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addWidget(m_revealNote, 0, Qt::AlignHCenter);
    column->addWidget(m_banner, 0, Qt::AlignHCenter);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    // The signal also comes when the file's contents change. The watcher then still lists the
    // path, and nothing happens.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // Deleted, moved or put in the Trash: the watcher lets go of it.
        if (m_watched == path && !m_watcher.files().contains(path)) {
            m_outputExists = false;
            refresh();
        }
    });
    connect(&m_video, &VideoPlaybackState::changed, this, &VideoToolbar::refresh);
    // Has to follow the creation of all the buttons, since it finds them by searching the
    // children.
    refreshIcons();
    // Sets texts and visibility. The enabled states wait for showEvent(), because nothing is on
    // screen yet and enable() passes over such controls.
    refresh();
}

// Concerns the bar's share button only; the banner's gets the output's path in refresh().
void VideoToolbar::setPath(const QString& path)
{
    m_share->setPath(path);
}

QSize VideoToolbar::sizeHint() const
{
    return layout()->sizeHint();
}

// The height with both slots filled, from size hints, so it stays the same whichever capsule is
// showing. With a bar of 40, a hint of 70, a banner of 36 and progress of 30 it is 70 + 8 + 36 =
// 114. The reveal note is not counted.
int VideoToolbar::fullHeight() const
{
    return std::max(m_bar->sizeHint().height(), m_hint->sizeHint().height()) + kSlotSpacing
           + std::max(m_banner->sizeHint().height(), m_progress->sizeHint().height());
}

// Searches hidden controls too and returns the first match, or null. Names are the localized ones,
// and where two controls share a name only the first is reachable.
QWidget* VideoToolbar::control(const QString& accessibleName) const
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->accessibleName() == accessibleName)
            return w;
    }
    return nullptr;
}

// The label is not cleared when the work ends, so this still gives the last text while the capsule
// is hidden.
QString VideoToolbar::progressText() const
{
    return m_progressLabel->text();
}

// The whole sentence, even where the label on screen is shortened.
QString VideoToolbar::bannerText() const
{
    return m_bannerName->fullText();
}

void VideoToolbar::watchOutput()
{
    const std::optional<QString>& output = m_video.lastOutput();
    // refresh() runs often; with the same output there is nothing to do, and m_outputExists keeps
    // what the watcher last made of it.
    if (output == m_watched)
        return;
    // A vanished file has already left the watcher, hence the check. Removing the old path matters
    // for coming back to it: addPath() returns false for a path already watched, so going from A
    // to B and back to A would count A as missing.
    if (m_watched && m_watcher.files().contains(*m_watched))
        m_watcher.removePath(*m_watched);
    // addPath() fails for a file that is not there, so its result doubles as the test for
    // existence. With no output it is not called and the flag is false.
    m_watched = output;
    // One look at the file when it is named; after that the watcher says
    // when it goes.
    m_outputExists = output && m_watcher.addPath(*output);
}

// Safe to repeat: everything is derived from the current state, with nothing carried over from the
// last call but the watched output.
void VideoToolbar::refresh()
{
    // Comes first because the banner below depends on m_outputExists being about the current
    // output.
    watchOutput();
    const bool exporting = m_video.isExportingCurrent();
    const bool trimming = m_video.isTrimming();
    const bool hasPlayer = m_video.hasPlayer();

    const bool capturing = m_video.isCapturingCurrent();
    m_progress->setVisible(exporting || capturing);
    // An export wins over a capture when both are under way. Progress not yet reported counts as
    // 0.
    if (exporting) {
        const float progress = std::clamp(m_video.exportProgress().value_or(0.0f), 0.0f, 1.0f);
        // The cast relies on the constructor, which puts a ProgressLine here. setValue() also ends
        // a capture's sweep.
        static_cast<ProgressLine*>(m_progressBar)->setValue(progress);
        // In single precision, as the value is kept: 0.42 shows 42 %, 0.999 shows 99 %.
        m_progressLabel->setText(Localization::format("正在导出 %lld%", qint64(progress * 100.0f)));
    } else if (capturing) {
        static_cast<ProgressLine*>(m_progressBar)->setBusy(true);
        m_progressLabel->setText(Localization::text("正在截帧…"));
    } else {
        // Stops the timer, which would otherwise go on ticking behind the hidden capsule.
        static_cast<ProgressLine*>(m_progressBar)->setBusy(false);
    }
    // True only while there is an output, which is what allows the lines below to dereference
    // lastOutput().
    const bool banner = !exporting && !capturing && m_video.lastOutput() && m_outputExists;
    m_banner->setVisible(banner);
    // The note lasts as long as the banner of the file it is about.
    m_revealNote->setVisible(banner && m_revealFallback->paths() == QStringList{*m_video.lastOutput()});
    if (banner) {
        const QString name = DisplayName::oneLine(QFileInfo(*m_video.lastOutput()).fileName());
        m_bannerName->setFullText(Localization::format("已保存“%@”", name));
        // Which 关闭 closes what, for a screen reader: the banner's own.
        if (m_bannerDismiss->accessibleDescription() != m_bannerName->fullText())
            m_bannerDismiss->setAccessibleDescription(m_bannerName->fullText());
        m_bannerShare->setPath(*m_video.lastOutput());
        // Decided anew for each output: marking up needs the feature and a format the editor
        // supports.
        m_bannerMarkup->setVisible(m_features.markup && EditableFormats::supports(*m_video.lastOutput()));
    }

    m_hint->setVisible(trimming);
    // These visibility changes must come before the enable() calls. When trimming ends the bar
    // appears here, its controls then count as visible, and they catch up in this same pass.
    m_bar->setVisible(!trimming);
    m_saveTurned->setVisible(m_video.quarterTurns() != 0);
    // Only a control on screen follows the clip: one out of sight (the bar
    // under a photo, or while trimming) would tell a reader each change from
    // a control not there. It catches up as it shows, which passes here.
    const auto enable = [](QWidget* control, bool on) {
        // isVisible() is false for a control whose parent is hidden as well, so hiding the bar is
        // enough to freeze all its controls.
        if (control->isVisible())
            control->setEnabled(on);
    };
    const bool canEdit = m_edits.canEditVideo();
    enable(m_playPause, hasPlayer);
    enable(m_rate, hasPlayer);
    const QString rateText = ViewerTexts::rateLabel(m_video.rate());
    if (m_rate->text() != rateText)
        m_rate->setText(rateText);
    enable(m_rotate, canEdit);
    enable(m_saveTurned, canEdit);
    enable(m_trim, canEdit);
    enable(m_capture, m_edits.canCapture());
    if (m_compress)
        enable(m_compress, !trimming && !exporting);
    // Capsules have come or gone, so the size hint is different: the first call tells a
    // surrounding layout, the second resizes the toolbar itself.
    updateGeometry();
    adjustSize();
}

void VideoToolbar::refreshIcons()
{
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // Tool buttons without the property, such as the rate button, give an empty name and are
        // left alone.
        const QString symbol = b->property(kSymbolProperty).toString();
        if (!symbol.isEmpty())
            b->setIcon(Symbols::icon(symbol));
    }
    // The hint holds a single label, so the first one found is the right one.
    if (auto* hint = m_hint->findChild<QLabel*>()) {
        QPalette p = hint->palette();
        p.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, this));
        hint->setPalette(p);
    }
    // A label keeps a fixed pixmap, unlike a button's icon, so it is rendered for the screen's
    // scale: 16 × 16 becomes 32 × 32 pixels at a ratio of 2.
    m_bannerIcon->setPixmap(Symbols::icon(QStringLiteral("checkmark.circle.fill"), LumvexTheme::Token::systemGreen)
                                .pixmap(QSize(16, 16), devicePixelRatioF()));
}

void VideoToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // By the time this event arrives Qt has made the children visible, so enable() now reaches the
    // controls it skipped while the toolbar was hidden.
    refresh();
}

void VideoToolbar::changeEvent(QEvent* event)
{
    // Icons and the hint's colour are fixed when made and do not follow the theme by themselves.
    // The palette set on the hint in refreshIcons() notifies the hint, not the toolbar, so this
    // does not call itself.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QWidget::changeEvent(event);
}
