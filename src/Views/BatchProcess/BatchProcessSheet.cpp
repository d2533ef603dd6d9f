/*
 * Builds and drives the batch processing dialog: a settings form, a page for the run and a page
 * for its outcome, kept in one stack at indexes 0, 1 and 2. Edits go through change() into a
 * BatchProcessModel, whose signals lead back to refresh(), refreshWatermark(), refreshProgress()
 * and showPhase(), so the widgets follow the model. startPressed() begins the run, asking first
 * where originals would be replaced; phase changes then pick the page and fitPage() sizes the
 * sheet to it. While a run is on, the sheet does not close until the model reports that it has
 * finished. Services and file choosers arrive in an Environment, which paneFactory() fills from
 * the application state.
 */
#include "Views/Common/AlertPresenter.h"
#include "Views/BatchProcess/BatchProcessSheet.h"

#include "Views/BatchProcess/BatchProcessSheet+Private.h"

#include "App/WindowRegistry.h"
#include "Views/Common/FirstFrame.h"
#include "Views/BatchProcess/BatchOutcomeView.h"
#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "Editing/ExportLog.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "Services/BatchPlanner.h"
#include "Services/ExportManager.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/WatermarkLayerRow.h"
#include "Services/FolderScanner.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/FileChooser.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/FocusLanding.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace BatchSheetParts;

namespace {

// Any picture the application reads, and every file.
QStringList logoNameFilters()
{
    // Each picture extension goes in twice, as listed and in capitals, because some file dialogs
    // match patterns by case: "png" gives "*.png" and "*.PNG". Videos are left out, since a logo
    // has to be a still picture.
    QStringList patterns;
    for (const QString& e : FolderScanner::supportedExtensions()) {
        if (!FolderScanner::isVideoExtension(e))
            patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    }
    patterns.sort();
    return {Localization::format("图片 (%@)", patterns.join(QLatin1Char(' '))), Localization::format("所有文件 (%@)", QStringLiteral("*"))};
}

} // namespace

namespace {

// The form's scroll area: as tall as the whole form at most, by default, and
// as short as the screen needs.
class FormScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The base class bounds its hint by the font size, which would open the form too short. The
    // width stays the base's; fitPage() later cuts the height to what the screen holds.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), kFormHeight}; }
};

} // namespace

// The order matters: the model comes first because the page builders read it and connect to it,
// the available formats come before the form, and the refreshing connections are made only once
// the widgets they touch exist.
BatchProcessSheet::BatchProcessSheet(const QList<ImageRecord>& images, bool startsWithWatermark,
                                     BatchProcessModel::ReplacedOriginals onReplacedOriginals,
                                     const Environment& environment, QWidget* parent)
    : QDialog(parent), m_env(environment)
{
    // Return or Escape in one of its text fields ends there; the next is the
    // sheet's. Return on its other fields presses Start, its default.
    TextFieldKeyGuard::setKeyHome(this, this);
    BatchProcessModel::Dependencies deps;
    deps.defaults = m_env.defaults;
    deps.settingsManager = m_env.settingsManager;
    deps.exportLog = m_env.exportLog;
    deps.desktop = m_env.desktop;
    deps.runner = m_env.runner;
    deps.onReplaced = m_env.onReplaced;
    m_model = std::make_unique<BatchProcessModel>(images, std::move(onReplacedOriginals), deps);
    // Done through the model before its signals are connected, so nothing is refreshed yet; the
    // refresh() at the end of the constructor shows the result.
    if (startsWithWatermark)
        m_model->updateSettings([](BatchSettings& s) { s.watermark.enabled = true; });
    // Copied after the switch above, so that it starts out equal to the watermark the model holds.
    m_lastWatermark = m_model->settings().watermark;
    // Choosers given by the caller are kept; only missing ones get a file dialog. The lambdas
    // capture this, which holds because m_env is a member and they go with the sheet.
    if (!m_env.chooseFolder) {
        m_env.chooseFolder = [this](const QString& start) -> std::optional<QString> {
            return FileChooser(this).chooseFolder(ExportManager::chooserMessage(), ExportManager::chooserPrompt(),
                                                  start);
        };
    }
    if (!m_env.chooseLogo) {
        m_env.chooseLogo = [this]() -> std::optional<QString> {
            return FileChooser(this).chooseFile(Localization::text("选择 Logo 图片（建议透明背景 PNG）"),
                                                Localization::text("添加"), QString(), logoNameFilters());
        };
    }
    // An answer given in the environment wins over what the encoder reports.
    const bool webp = m_env.webp.value_or(BatchProcessor::supportsWebPEncoding());
    // The AV1 probe never runs here: until it answers AVIF is not offered.
    const std::optional<bool> avif = m_env.avif ? m_env.avif : BatchProcessor::knownAVIFEncoding();
    m_formats = BatchPlanner::availableFormats(webp, avif.value_or(false));
    // No value means "not known yet", which is different from false. Only then does a timer look
    // for the answer every 40 ms; as a child of the sheet it ends with it if no answer comes.
    if (!avif) {
        auto* wait = new QTimer(this);
        wait->setInterval(40);
        connect(wait, &QTimer::timeout, this, [this, wait, webp] {
            const std::optional<bool> known = BatchProcessor::knownAVIFEncoding();
            if (!known)
                return;
            // The first answer, yes or no, ends the polling. On no, the list built without AVIF
            // already stands, so only yes has to change the formats.
            wait->deleteLater();
            if (*known)
                offerFormats(BatchPlanner::availableFormats(webp, true));
        });
        wait->start();
    }

    setWindowTitle(Localization::text("批量处理"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));
    // The sheet is as tall as the page it shows, whatever was shown before.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pages = new QStackedWidget(this);
    m_pages->setFixedWidth(kWidth);
    // The order of these three calls fixes the page indexes. showPhase(), refreshProgress(),
    // fitPage(), showOutcome() and keyPressEvent() use the numbers 0, 1 and 2 directly, so a page
    // moved or added here has to be followed there.
    m_pages->addWidget(buildConfigure());
    m_pages->addWidget(buildRunning());
    m_pages->addWidget(buildFinished());
    layout->addWidget(m_pages);

    // Settings and preset changes go through m_refresh, while preview, progress and phase changes
    // are handled directly as they are signalled.
    m_refresh = std::make_unique<CoalescedCall>(this, [this] { refresh(); });
    connect(m_model.get(), &BatchProcessModel::settingsChanged, this, [this] { m_refresh->schedule(); });
    connect(m_model.get(), &BatchProcessModel::watermarkPreviewChanged, this, [this] { refreshWatermark(); });
    connect(m_model.get(), &BatchProcessModel::progressChanged, this, [this] { refreshProgress(); });
    connect(m_model.get(), &BatchProcessModel::phaseChanged, this, [this] { showPhase(); });
    if (m_env.presets)
        connect(m_env.presets, &WatermarkPresetStore::presetsChanged, this, [this] { m_refresh->schedule(); });
    // The signals tell of changes only, so the state the model starts with has to be drawn by hand
    // once.
    refresh();
    showPhase();
    // Placed over the window it came from, it may reach past a small
    // screen's edge, title bar and all: brought inside once it is framed.
    FirstFrame::whenFramed(this, [this] { WindowRegistry::keepInside(this); });
}

// Defined here because the unique_ptr members need complete types to be destroyed. They go before
// the QDialog base deletes the child widgets, so no child may reach for the model in its own
// destructor.
BatchProcessSheet::~BatchProcessSheet() = default;

// Each call of the returned function makes a new sheet, parented to the window in the context. The
// environment holds plain pointers into the application state, whose services therefore have to
// outlive the sheet; the two callbacks alone watch for the state going away.
std::function<QDialog*(const PaneContext&)> BatchProcessSheet::paneFactory()
{
    return [](const PaneContext& c) -> QDialog* {
        AppState& state = c.state;
        Environment env;
        env.defaults = &state.userDefaults();
        env.settingsManager = &state.settingsManager();
        env.exportLog = c.exportLog ? c.exportLog : &ExportLog::shared();
        env.desktop = &state.desktopServices();
        env.presets = &WatermarkPresetStore::shared();
        // The callbacks hold the state weakly: once it is destroyed the pointer reads null and
        // they do nothing.
        QPointer<AppState> target(&state);
        // Translates the model's file records into the state's own type. The braces fill the
        // fields by position, so original, output and trashed original have to stay in this order.
        auto listed = [](const QList<BatchProcessModel::ReplacedFile>& files) {
            QList<AppState::ReplacedFile> list;
            for (const auto& f : files)
                list.append({f.original, f.output, f.trashedOriginal});
            return list;
        };
        env.onReplaced = [target, listed](const QList<BatchProcessModel::ReplacedFile>& files) {
            if (target)
                target->followBatchReplaced(listed(files));
        };
        // Unlike onReplaced above, this one answers with a bool. With the state gone there is
        // nowhere to register an undo, so the answer is false.
        auto replaced = [target, listed](const QList<BatchProcessModel::ReplacedFile>& files) {
            if (!target)
                return false;
            return target->registerBatchReplaceUndo(listed(files), true);
        };
        // The targets are taken once: later selection changes do not reach the sheet.
        return new BatchProcessSheet(state.batchTargets(), state.batchStartsWithWatermark(), replaced, env, c.window);
    };
}

// The count is written once and kept in no member, so it relies on the list of images staying the
// same for the life of the sheet.
QWidget* BatchProcessSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    auto* icon = new QLabel(header);
    icon->setPixmap(Symbols::icon(QStringLiteral("wand.and.stars"), Token::accent).pixmap(QSize(18, 18), devicePixelRatioF()));
    auto* title = new QLabel(Localization::text("批量处理"), header);
    title->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    auto* count = new QLabel(Localization::format("共 %lld 张图片", m_model->images().size()), header);
    tint(count, Token::textSecondary);
    row->addWidget(icon);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(count);
    return header;
}

// The title arrives as an untranslated key, marked with TEXT_NOOP where it is written, and is
// looked up here. The content becomes a child of the frame. The returned box has to be added
// directly to the form's layout, because the focus handler in buildConfigure() takes the form's
// direct child as the section.
QWidget* BatchProcessSheet::section(const char* title, QWidget* content)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(6);
    auto* header = new QLabel(Localization::text(title), box);
    header->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    layout->addWidget(header);
    auto* frame = new QFrame(box);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(content);
    layout->addWidget(frame);
    return box;
}

// The button row stands outside the scroll area, so Cancel and Start stay in view however short
// the form becomes.
QWidget* BatchProcessSheet::buildConfigure()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new FormScrollArea(page);
    // No Tab stop of its own, where nothing would show it: Tab goes to the
    // controls inside, which the area scrolls into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setMinimumHeight(kMinFormHeight);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The form follows the width of the viewport. With the horizontal bar switched off, content
    // wider than that would be cut off rather than scrolled to, so the sections have to fit
    // kWidth.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 4, 16, 12);
    sections->addWidget(section(TEXT_NOOP("输出格式"), formatSection()));
    sections->addWidget(section(TEXT_NOOP("尺寸"), sizeSection()));
    sections->addWidget(section(TEXT_NOOP("重命名"), renameSection()));
    sections->addWidget(section(TEXT_NOOP("调整"), adjustSection()));
    sections->addWidget(section(TEXT_NOOP("水印 / Logo"), watermarkSection()));
    sections->addWidget(section(TEXT_NOOP("输出位置"), destinationSection()));
    sections->addStretch(1);
    scroll->setWidget(form);
    // A control the keys reach (Tab wrapping round from Start included)
    // shows with its section's title above it, where both fit.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        // The signal covers the whole application, so focus landing outside the form is passed
        // over, as is focus that did not come from the keyboard: scrolling under a mouse click
        // would move the control away from the pointer. The scroll area is the connection's
        // context, so the handler goes when it does.
        QWidget* form = scroll->widget();
        if (!now || !form || !form->isAncestorOf(now) || !FocusKeys::lastInputWasKey())
            return;
        // Climbs from the control to the form's direct child, which is the box made by section(),
        // title included.
        QWidget* box = now;
        while (box->parentWidget() && box->parentWidget() != form)
            box = box->parentWidget();
        // A control may sit several widgets deep, so its place is worked out in the form's
        // coordinates, the ones the scroll area expects.
        const QRect control(now->mapTo(form, QPoint()), now->size());
        const int top = box->parentWidget() == form ? box->y() : control.top();
        const int bottom = control.bottom();
        // The 8 is a margin of 4 above and 4 below. With a section top at 300 and a control bottom
        // at 419, the span of 119 needs 127 of viewport; the call then centres on 359 with a
        // margin of 63 and shows 296 to 422. If that does not fit, the control alone is brought
        // into view.
        if (bottom - top + 8 <= scroll->viewport()->height())
            scroll->ensureVisible(control.center().x(), (top + bottom) / 2, 0, (bottom - top) / 2 + 4);
        else
            scroll->ensureWidgetVisible(now);
    });
    layout->addWidget(scroll);
    layout->addWidget(divider(page));

    auto* buttons = new QWidget(page);
    auto* row = new QHBoxLayout(buttons);
    auto* cancel = new QPushButton(Localization::text("取消"), buttons);
    // Push buttons in a dialog are auto-default, so this one would take over as default on getting
    // the focus. keyPressEvent() sees to Return on it instead.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    m_start = new QPushButton(Localization::text("开始处理"), buttons);
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, [this] { startPressed(); });
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_start);
    layout->addWidget(buttons);
    return page;
}

// Only builds the widgets; refreshProgress() gives them their values and decides when the stopping
// note shows.
QWidget* BatchProcessSheet::buildRunning()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // A centred stack: any height beyond its own goes above and below it.
    layout->addStretch(1);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(Localization::text("处理进度"));
    layout->addWidget(m_progress);
    m_counter = new QLabel(page);
    m_counter->setFont(TextStyle::monospaced(TextStyle::Style::callout, font()));
    m_currentName = new ElidedLabel(page);
    m_currentName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tint(m_currentName, Token::textSecondary);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(m_counter);
    counterRow->addWidget(m_currentName, 1);
    layout->addLayout(counterRow);
    m_stop = new QPushButton(Localization::text("取消"), page);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_stop->setAutoDefault(false);
    // This only asks for a stop. The page stays until the model changes phase, and
    // refreshProgress() shows the wait in between.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_model->cancel(); });
    m_stopping = new QLabel(page);
    m_stopping->setObjectName(QStringLiteral("stoppingNote"));
    m_stopping->setTextFormat(Qt::PlainText);
    m_stopping->setWordWrap(true);
    tint(m_stopping, Token::systemOrange);
    m_stopping->hide();
    // The wait for an encode that cannot be stopped counts down.
    m_stoppingTick = new QTimer(this);
    // The seconds left change without any progress being signalled, so a tick each second brings
    // them up to date. refreshProgress() starts and stops this timer.
    m_stoppingTick->setInterval(1000);
    connect(m_stoppingTick, &QTimer::timeout, this, [this] { refreshProgress(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_stopping, 1);
    buttonRow->addWidget(m_stop);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
    return page;
}

// The layout is kept in m_outcome because showOutcome() puts its view in at the top later, above
// the fallback and the buttons made here.
QWidget* BatchProcessSheet::buildFinished()
{
    auto* page = new QWidget(this);
    m_outcome = new QVBoxLayout(page);
    m_outcome->setContentsMargins(16, 16, 16, 16);
    m_outcome->setSpacing(12);
    auto* bottom = new QHBoxLayout;
    auto* reveal = new QPushButton(Localization::text("在文件管理器中显示"), page);
    reveal->setAutoDefault(false);
    connect(reveal, &QPushButton::clicked, this, [this] { m_model->revealOutputFolder(); });
    m_done = new QPushButton(Localization::text("完成"), page);
    connect(m_done, &QPushButton::clicked, this, [this] { accept(); });
    bottom->addWidget(reveal);
    bottom->addStretch(1);
    bottom->addWidget(m_done);
    m_revealFallback = new RevealFallback(page);
    // The paths take up room that the sheet, held to the size of its page, does not have yet, so
    // its size is worked out again.
    connect(m_model.get(), &BatchProcessModel::revealFailed, this, [this](const QStringList& paths) {
        m_revealFallback->showFor(paths);
        adjustSize();
    });
    m_outcome->addWidget(m_revealFallback);
    m_outcome->addLayout(bottom);
    return page;
}

// The one gate for edits from this sheet: outside the configure phase they are dropped, so a late
// click cannot alter the settings of a run. Callers pass lambdas that capture locals by reference,
// so the edit has to be applied before this returns, not stored.
void BatchProcessSheet::change(const std::function<void(BatchSettings&)>& edit)
{
    if (m_model->phase() == BatchProcessModel::Phase::configure)
        m_model->updateSettings(edit);
}

void BatchProcessSheet::refreshWatermark()
{
    const QImage& image = m_model->watermarkPreview();
    // The column needs both a picture and an enabled watermark; a preview left over after the
    // watermark is switched off stays hidden.
    m_previewColumn->setVisible(!image.isNull() && m_model->settings().watermark.enabled);
    if (image.isNull()) {
        m_preview->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels and then marked with the ratio, to stay sharp on dense screens. At a
    // ratio of 2 the picture may be 320 pixels high and is shown as 160.
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(kWidth - 80, 160) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}

// Called by progress signals, by the stopping tick and by showPhase(). It reads everything afresh
// from the model and touches only what differs where a screen reader would hear it, so extra calls
// do no harm.
void BatchProcessSheet::refreshProgress()
{
    // The running page is told only while it shows (a progress report can
    // come after the outcome took its place); it is brought up to date as
    // the run shows it.
    if (m_pages->currentIndex() != 1) {
        m_stoppingTick->stop();
        return;
    }
    const qsizetype total = m_model->runningTotal();
    const qsizetype done = m_model->completedCount();
    // Until the first image is done (a wave of large ones takes a while) the
    // bar shows work going on rather than standing at zero.
    const bool waiting = done == 0 && total > 0 && m_model->phase() == BatchProcessModel::Phase::running;
    // A range of 0 to 0 is Qt's busy bar. With 5 images and none done the bar is busy; with 2 done
    // it is 2 of 5. A total of 0 is raised to 1, giving an empty bar rather than a busy one.
    m_progress->setRange(0, waiting ? 0 : int(std::clamp<qsizetype>(total, 1, std::numeric_limits<int>::max())));
    if (!waiting)
        m_progress->setValue(int(std::min<qsizetype>(done, m_progress->maximum())));
    const QString counter = Localization::format("%lld / %lld", done, total);
    m_counter->setText(counter);
    // Qt tells a reader of every description set, the same words or not.
    if (m_progress->accessibleDescription() != counter)
        m_progress->setAccessibleDescription(counter);
    m_currentName->setFullText(waiting ? Localization::text("正在处理…") : m_model->currentFilename());
    const bool stopping = m_model->isStopping() && m_model->phase() == BatchProcessModel::Phase::running;
    // Disabled with the keys, Cancel would let go of them as Qt does, which
    // a reader hears as Cancel taking them once more: it lets go unheard.
    if (stopping && m_stop->isEnabled())
        FocusLanding::letGoBeforeMoving(m_stop);
    m_stop->setEnabled(!stopping);
    if (stopping) {
        // Four wordings, from most to least known. With 3 images left and 12 seconds estimated,
        // both numbers are shown; with the estimate down to 0, the note says only that the encode
        // must finish; with no estimate, just the 3 images; with none left, plain stopping.
        const int left = m_model->inFlightCount();
        const std::optional<int> encodeLeft = m_model->longEncodeSecondsLeft();
        QString text = Localization::text("正在停止…");
        if (left >= 1 && encodeLeft && *encodeLeft > 0)
            text = Localization::format("正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，预计还需约 %lld 秒", left,
                                        *encodeLeft);
        else if (left >= 1 && encodeLeft)
            text = Localization::format("正在停止…等待 %lld 张处理完。正在编码的 HEIC/AVIF 图片无法中断，需等它编码完成", left);
        else if (left >= 1)
            text = Localization::format("正在停止…等待 %lld 张处理完", left);
        // Shown before it is worded: a hidden label's words are heard too.
        if (!m_stopping->isVisible())
            m_stopping->setVisible(true);
        const bool counting = encodeLeft && *encodeLeft > 0;
        // Compared first because start() on a running timer begins its interval again: progress
        // reports arriving faster than one a second would keep it from ever firing.
        if (m_stoppingTick->isActive() != counting)
            counting ? m_stoppingTick->start() : m_stoppingTick->stop();
        if (m_stopping->text() != text) {
            // Named first: a label without a name tells its new words too.
            m_stopping->setAccessibleName(text);
            m_stopping->setText(text);
        }
    }
    // The branch above runs only while stopping, so a countdown that was still ticking is ended
    // here.
    if (!stopping)
        m_stoppingTick->stop();
    if (m_stopping->isVisible() != stopping)
        m_stopping->setVisible(stopping);
}

// Maps the model's phase to a page. The page is switched before anything fills or measures it, and
// fitPage() comes last so that it sees the finished content.
void BatchProcessSheet::showPhase()
{
    switch (m_model->phase()) {
    case BatchProcessModel::Phase::configure:
        // A dialog has one main default: each page names its own, or the
        // last one made (Done, out of sight) would take Return.
        m_start->setDefault(true);
        m_pages->setCurrentIndex(0);
        if (m_settingsBehind)
            refresh();
        break;
    case BatchProcessModel::Phase::running:
        // Start gives up being the default while it shows: as the run's own
        // buttons take and leave the keys, the dialog would hand it back and
        // a reader would hear it from the page out of sight.
        m_start->setAutoDefault(false);
        // Done is still on a hidden page here. QDialog presses a default button on Return only if
        // it is visible, so Return starts or closes nothing during the run.
        m_done->setDefault(true);
        // This has to come before refreshProgress(), which returns at once unless page 1 is the
        // current one.
        m_pages->setCurrentIndex(1);
        refreshProgress();
        break;
    case BatchProcessModel::Phase::finished:
        m_done->setDefault(true);
        m_pages->setCurrentIndex(2);
        showOutcome();
        // Set by reject() during the run. The sheet now closes through the base class, leaving out
        // the alert and the fitting, which would be for a sheet that is going away.
        if (m_closeWhenDone) {
            QDialog::reject();
            return;
        }
        // The alert is opened without blocking, so the page is still fitted below while it shows,
        // and it deletes itself when closed.
        if (m_model->summary() && m_model->summary()->resizeClampedCount() >= 1) {
            auto* alert = new QMessageBox(QMessageBox::Information, Localization::text("部分图片放大倍数超过 300%"),
                                          Localization::text("部分图片放大倍数超过 300%"), QMessageBox::NoButton, this);
            alert->setInformativeText(Localization::format(
                "其中 %lld 张图片按设置算出的放大倍数超过了原图的 300%，已自动按原图的 300% 处理。",
                m_model->summary()->resizeClampedCount()));
            AlertPresenter::fit(*alert);
            alert->addButton(Localization::text("好"), QMessageBox::AcceptRole);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setObjectName(QStringLiteral("resizeClampAlert"));
            alert->open();
        }
        break;
    }
    fitPage();
}

// The greatest height the form may take. The parent window's screen is asked first, since the
// sheet may not have been placed yet; a height in the environment replaces the measured one. With
// 1000 available and a frame of 30 the answer is 970. It does not drop below kMinFormHeight, and
// with no screen at all there is no limit.
int BatchProcessSheet::availableHeight() const
{
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* where = over && over->screen() ? over->screen() : screen();
    if (!where && !m_env.screenHeight)
        return QWIDGETSIZE_MAX;
    // The window manager's frame, or room for a title bar before it is known.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int frameHeight = frame.top() + frame.bottom() > 0 ? frame.top() + frame.bottom() : kTitleBarAllowance;
    const int height = m_env.screenHeight ? *m_env.screenHeight : where->availableGeometry().height();
    return std::max(kMinFormHeight, height - frameHeight);
}

// Two ways of sizing: the form gets a range it can be resized in, up to availableHeight(), while
// the other pages are held at exactly their own size. It has to run after each change of page.
void BatchProcessSheet::fitPage()
{
    // The sheet is as tall as the page it shows; the form, which scrolls,
    // only as tall as the screen holds, and it may be resized.
    const bool configure = m_pages->currentIndex() == 0;
    // A stack is normally as large as its largest page. Pages with the Ignored policy do not
    // count, so only the one on show decides the size.
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        const bool current = page == m_pages->currentWidget();
        page->setSizePolicy(current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    if (QLayout* l = m_pages->currentWidget()->layout())
        l->activate();
    // The cached hints of the stack and of the sheet are of the page before.
    m_pages->updateGeometry();
    // An earlier pass on the form may have left its limit here, which would cut a taller page
    // short.
    setMaximumHeight(QWIDGETSIZE_MAX);
    layout()->setSizeConstraint(configure ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
    layout()->invalidate();
    layout()->activate();
    if (!configure) {
        adjustSize();
        return;
    }
    const int most = availableHeight();
    // The minimum is capped as well, so that it cannot exceed the maximum. With a layout minimum
    // of 420 and a hint of 700, a limit of 900 gives a height of 700; a limit of 400 makes
    // minimum, maximum and height all 400.
    setMinimumHeight(std::min(layout()->minimumSize().height(), most));
    setMaximumHeight(most);
    resize(kWidth, std::min(sizeHint().height(), most));
}

// The fit in the constructor ran before there was a native window, so it allowed
// kTitleBarAllowance for the frame. The form alone depends on the screen's height, so only that
// page is fitted again.
void BatchProcessSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The screen, and the frame around the sheet, are known now.
    if (m_pages->currentIndex() == 0)
        fitPage();
}

// The old view is deleted first, or a second outcome would stack on top of it. The pointer is
// cleared because changeEvent() tests it, and without a summary no new view takes its place.
void BatchProcessSheet::showOutcome()
{
    delete m_outcomeView;
    m_outcomeView = nullptr;
    const std::optional<BatchSummary>& summary = m_model->summary();
    if (!summary)
        return;
    m_outcomeView = new BatchOutcomeView(*summary, m_model->replaceUndoRegistered(), m_pages->widget(2));
    m_outcome->insertWidget(0, m_outcomeView);
}

// Does not wait for an answer: the confirmation is opened and this returns, and the run starts
// from the box's buttonClicked handler. canStart() is asked again here because Return can come
// this way too.
void BatchProcessSheet::startPressed()
{
    if (!m_model->canStart())
        return;
    if (!m_model->needsReplaceConfirmation()) {
        m_model->start();
        return;
    }
    auto* ask = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                Localization::format("替换 %lld 张原图？", m_model->images().size()), QMessageBox::NoButton,
                                this);
    ask->setObjectName(QStringLiteral("replaceConfirmation"));
    ask->setInformativeText(Localization::text("每张原图会先移到废纸篓（可放回），再写入处理结果。可在“设置”中重新开启此提醒。"));
    AlertPresenter::fit(*ask);
    QPushButton* replace = ask->addButton(Localization::text("替换"), QMessageBox::DestructiveRole);
    QPushButton* always = ask->addButton(Localization::text("替换，以后不再提醒"), QMessageBox::AcceptRole);
    QPushButton* cancel = ask->addButton(Localization::text("取消"), QMessageBox::RejectRole);
    // Both Return and Escape lead to Cancel, so originals are replaced only after a deliberate
    // choice.
    ask->setDefaultButton(cancel);
    ask->setEscapeButton(cancel);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QMessageBox::buttonClicked, this, [this, replace, always](QAbstractButton* clicked) {
        // Both replacing buttons start the run; the second also turns the question off for later
        // runs. Cancel matches neither test and leaves everything as it was.
        if (clicked == always)
            m_env.settingsManager->setConfirmBeforeReplace(false);
        if (clicked == replace || clicked == always)
            m_model->start();
    });
    ask->open();
}

// No path and an empty path both mean that nothing was chosen. The new layer sets only its kind
// and picture, keeps the defaults for the rest, and goes at the end of the list.
void BatchProcessSheet::addLogoLayer()
{
    const std::optional<QString> path = m_env.chooseLogo ? m_env.chooseLogo() : std::nullopt;
    if (!path || path->isEmpty())
        return;
    WatermarkLayer layer;
    layer.kind = WatermarkLayerKind::image;
    layer.imagePath = *path;
    change([&](BatchSettings& s) { s.watermark.layers.append(layer); });
}

// Looks the preset up by its id, so one that has left the store meanwhile changes nothing. The
// whole watermark is replaced, not merged, and then switched on, as the preset may have been saved
// with it off.
void BatchProcessSheet::applySelectedPreset()
{
    if (!m_selectedPreset || !m_env.presets)
        return;
    for (const WatermarkPreset& p : m_env.presets->presets()) {
        if (p.id == *m_selectedPreset) {
            change([&](BatchSettings& s) {
                s.watermark = p.settings;
                s.watermark.enabled = true;
            });
            return;
        }
    }
}

void BatchProcessSheet::deleteSelectedPreset()
{
    if (!m_selectedPreset || !m_env.presets)
        return;
    // The id is copied and the selection cleared before the store is changed, so that whatever
    // reacts to the removal finds no selection pointing at a missing preset.
    const QUuid id = *m_selectedPreset;
    m_selectedPreset.reset();
    m_env.presets->remove(id);
    refresh();
}

// Opened without blocking. The name and the watermark are both read on acceptance, so what is
// saved is the settings at that moment, not those at opening.
void BatchProcessSheet::askPresetName()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("savePresetAlert"));
    dialog->setWindowTitle(Localization::text("保存为预设"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(Localization::text("保存为预设"), dialog);
    title->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    layout->addWidget(title);
    auto* message = new QLabel(Localization::text("保存当前的 Logo 图层、位置、大小和透明度设置，方便下次复用。"), dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* name = new QLineEdit(dialog);
    name->setPlaceholderText(Localization::text("方案名称"));
    layout->addWidget(name);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* save = buttons->addButton(Localization::text("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Localization::text("取消"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The line edit belongs to the dialog and is still there when this runs: a dialog that deletes
    // itself on close is deleted only once control is back in the event loop.
    connect(dialog, &QDialog::accepted, this, [this, name] {
        if (m_env.presets)
            m_env.presets->add(name->text(), m_model->settings().watermark);
    });
    dialog->open();
}

void BatchProcessSheet::reject()
{
    if (m_model->phase() == BatchProcessModel::Phase::running) {
        // Quitting: the run stops and the sheet closes once it has ended.
        m_closeWhenDone = true;
        // m_closeWhenDone is set before this call because showPhase() reads it when the finished
        // phase is signalled, however soon that comes.
        m_model->abort();
        return;
    }
    QDialog::reject();
}

// The order of the tests matters: Escape during a run, then held keys, then Return on a focused
// button, and only what is left goes to QDialog, which would turn Escape into reject() and so into
// an abort.
void BatchProcessSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_model->phase() == BatchProcessModel::Phase::running) {
        // The run stops as with "取消"; the sheet stays until it has ended.
        if (!event->isAutoRepeat())
            m_model->cancel();
        event->accept();
        return;
    }
    // A held key acts once. Otherwise the Return that pressed Start could repeat into the outcome
    // page and press Done after a short run.
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() stops at window borders, so a button in a message box opened over the sheet
    // does not count as one of the sheet's own.
    const bool ours = focus && focus != this && isAncestorOf(focus);
    // Return on a form's button that is no default (Cancel, a reset)
    // presses that button, never Start behind it. The outcome keeps Done.
    auto* button = qobject_cast<QPushButton*>(focus);
    if (ours && button && !button->isDefault() && FocusKeys::isReturn(*event) && m_pages->currentIndex() == 0) {
        // The event is accepted even where the button is disabled; passed on, Return would reach
        // Start.
        if (button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog answers a close with reject(), which during a run would abort it. Ignoring the event
// first makes the window's close button do nothing until the run has ended.
void BatchProcessSheet::closeEvent(QCloseEvent* event)
{
    if (m_model->phase() == BatchProcessModel::Phase::running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Setting a child's palette sends the change to that child and not back to the sheet, so the
// recolouring below does not call itself.
void BatchProcessSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Colours are resolved from their tokens again for the new palette.
    for (QLabel* label : findChildren<QLabel*>()) {
        // The token is kept on the label as an int property; labels without it follow the palette
        // by themselves and are left alone.
        const QVariant token = label->property("lumvexToken");
        if (token.isValid())
            tint(label, Token(token.toInt()));
    }
    for (QLineEdit* line : findChildren<QLineEdit*>()) {
        const QVariant token = line->property("lumvexToken");
        if (!token.isValid())
            continue;
        // Only the text colour is replaced in a copy of the line's palette, so its background and
        // selection keep the new theme's colours.
        QPalette p = line->palette();
        p.setColor(QPalette::Text, textColor(Token(token.toInt()), line));
        line->setPalette(p);
    }
    if (m_outcomeView)
        m_outcomeView->refreshColours();
}

// A double click on a widget carrying an adjustment index puts that adjustment back to its
// default. value() gives an empty entry for an unknown index, which the test on field catches. The
// edit goes through change(), so nothing is reset outside the configure phase, yet the click is
// consumed either way.
bool BatchProcessSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QVariant index = watched->property("lumvexAdjustIndex");
        if (index.isValid()) {
            const AdjustSlider a = m_adjustSliders.value(index.toInt());
            if (a.field)
                change([&](BatchSettings& s) { s.adjustments.*(a.field) = a.defaultValue; });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
