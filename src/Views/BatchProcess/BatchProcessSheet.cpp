#include "Views/BatchProcess/BatchProcessSheet.h"

#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "Editing/ExportLog.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "App/Theme/LumvexTheme.h"
#include "App/WatermarkPresetStore.h"
#include "Services/BatchPlanner.h"
#include "Services/ExportManager.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/WatermarkLayerRow.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Token = LumvexTheme::Token;
using F = BatchSettings::OutputFormat;
using M = BatchSettings::ResizeMode;

constexpr int kWidth = 540;
constexpr int kFormHeight = 560;
constexpr int kQualitySteps = 1000;
constexpr int kAdjustSteps = 1000;

QLabel* note(const QString& text, QWidget* parent, Token token = Token::textSecondary)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::font(TextStyle::Style::caption, parent->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ThemeColor::color(token, parent));
    label->setPalette(p);
    label->setProperty("lumvexToken", int(token));
    return label;
}

void tint(QLabel* label, Token token)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ThemeColor::color(token, label));
    label->setPalette(p);
    label->setProperty("lumvexToken", int(token));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QWidget* rowOf(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretchLast = false)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (!stretchLast)
        layout->addStretch(1);
    return row;
}

// A whole number in the user's locale, or nothing.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = QLocale().toLongLong(text.trimmed(), &ok);
    if (ok)
        return v;
    const qint64 plain = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(plain) : std::nullopt;
}

// The failed images: name and reason, for any number of them.
class FailureModel : public QAbstractTableModel {
public:
    explicit FailureModel(QList<BatchItemResult> failures, QObject* parent)
        : QAbstractTableModel(parent), m_failures(std::move(failures))
    {
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_failures.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const BatchItemResult& r = m_failures.at(index.row());
        const QString text = index.column() == 0 ? r.filename : BatchPlanner::failureReason(r);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return text;
        return {};
    }

private:
    QList<BatchItemResult> m_failures;
};

// One line of text that may be longer than the sheet: scrolls sideways,
// selectable, the whole text as tooltip.
QLineEdit* reasonLine(const QString& text, QWidget* parent, Token token)
{
    auto* line = new QLineEdit(text, parent);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setCursorPosition(0);
    line->setToolTip(text);
    QPalette p = line->palette();
    p.setColor(QPalette::Text, ThemeColor::color(token, parent));
    p.setColor(QPalette::Base, Qt::transparent);
    line->setPalette(p);
    line->setFont(TextStyle::font(TextStyle::Style::callout, parent->font()));
    return line;
}

} // namespace

BatchProcessSheet::BatchProcessSheet(const QList<ImageRecord>& images, bool startsWithWatermark,
                                     BatchProcessModel::ReplacedOriginals onReplacedOriginals,
                                     const Environment& environment, QWidget* parent)
    : QDialog(parent), m_env(environment)
{
    BatchProcessModel::Dependencies deps;
    deps.defaults = m_env.defaults;
    deps.settingsManager = m_env.settingsManager;
    deps.exportLog = m_env.exportLog;
    deps.desktop = m_env.desktop;
    deps.runner = m_env.runner;
    m_model = std::make_unique<BatchProcessModel>(images, std::move(onReplacedOriginals), deps);
    if (startsWithWatermark)
        m_model->updateSettings([](BatchSettings& s) { s.watermark.enabled = true; });
    m_lastWatermark = m_model->settings().watermark;
    if (!m_env.chooseFolder) {
        m_env.chooseFolder = [this](const QString& start) -> std::optional<QString> {
            QFileDialog dialog(this, ExportManager::chooserMessage(), start);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setLabelText(QFileDialog::Accept, ExportManager::chooserPrompt());
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().front();
        };
    }
    if (!m_env.chooseLogo) {
        m_env.chooseLogo = [this]() -> std::optional<QString> {
            QFileDialog dialog(this, Localization::text("选择 Logo 图片（建议透明背景 PNG）"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                       QStringLiteral("image/webp"), QStringLiteral("image/tiff"),
                                       QStringLiteral("image/gif"), QStringLiteral("image/bmp"),
                                       QStringLiteral("image/heic"), QStringLiteral("image/svg+xml"),
                                       QStringLiteral("application/octet-stream")});
            dialog.setLabelText(QFileDialog::Accept, Localization::text("添加"));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().front();
        };
    }
    const bool webp = m_env.webp.value_or(BatchProcessor::supportsWebPEncoding());
    const bool avif = m_env.avif.value_or(BatchProcessor::supportsAVIFEncoding());
    m_formats = BatchPlanner::availableFormats(webp, avif);

    setWindowTitle(Localization::text("批量处理"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildConfigure());
    m_pages->addWidget(buildRunning());
    m_pages->addWidget(buildFinished());
    layout->addWidget(m_pages);

    m_refresh = std::make_unique<CoalescedCall>(this, [this] { refresh(); });
    connect(m_model.get(), &BatchProcessModel::settingsChanged, this, [this] { m_refresh->schedule(); });
    connect(m_model.get(), &BatchProcessModel::watermarkPreviewChanged, this, [this] { refreshWatermark(); });
    connect(m_model.get(), &BatchProcessModel::progressChanged, this, [this] { refreshProgress(); });
    connect(m_model.get(), &BatchProcessModel::phaseChanged, this, [this] { showPhase(); });
    if (m_env.presets)
        connect(m_env.presets, &WatermarkPresetStore::presetsChanged, this, [this] { m_refresh->schedule(); });
    refresh();
    showPhase();
}

BatchProcessSheet::~BatchProcessSheet() = default;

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
        QPointer<AppState> target(&state);
        auto replaced = [target](const QList<BatchProcessModel::ReplacedFile>& files) {
            if (!target)
                return false;
            QList<AppState::ReplacedFile> list;
            for (const auto& f : files)
                list.append({f.original, f.output, f.trashedOriginal});
            return target->registerBatchReplaceUndo(list);
        };
        // The targets are taken once: later selection changes do not reach the sheet.
        return new BatchProcessSheet(state.batchTargets(), state.batchStartsWithWatermark(), replaced, env, c.window);
    };
}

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

QWidget* BatchProcessSheet::buildConfigure()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setFixedHeight(kFormHeight);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 4, 16, 12);
    sections->addWidget(section("输出格式", formatSection()));
    sections->addWidget(section("尺寸", sizeSection()));
    sections->addWidget(section("重命名", renameSection()));
    sections->addWidget(section("调整", adjustSection()));
    sections->addWidget(section("水印 / Logo", watermarkSection()));
    sections->addWidget(section("输出位置", destinationSection()));
    sections->addStretch(1);
    scroll->setWidget(form);
    layout->addWidget(scroll);
    layout->addWidget(divider(page));

    auto* buttons = new QWidget(page);
    auto* row = new QHBoxLayout(buttons);
    auto* cancel = new QPushButton(Localization::text("取消"), buttons);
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

QWidget* BatchProcessSheet::formatSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Localization::text("格式"), content);
    m_format = new QComboBox(content);
    m_format->setAccessibleName(label->text());
    for (const F f : m_formats)
        m_format->addItem(title(f));
    connect(m_format, &QComboBox::activated, this, [this](int i) { change([&](BatchSettings& s) { s.format = m_formats[i]; }); });
    layout->addWidget(rowOf(content, {label, m_format}));
    m_recompress = new QCheckBox(Localization::text("重新压缩（仅对 JPG/HEIC/WebP 等可压缩原图生效）"), content);
    connect(m_recompress, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.recompressOriginal = on; }); });
    layout->addWidget(m_recompress);
    m_quality = new QSlider(Qt::Horizontal, content);
    m_quality->setRange(kQualitySteps / 10, kQualitySteps);
    m_quality->setAccessibleName(Localization::text("质量"));
    connect(m_quality, &QSlider::valueChanged, this,
            [this](int v) { change([&](BatchSettings& s) { s.quality = double(v) / kQualitySteps; }); });
    m_qualityText = new QLabel(content);
    m_qualityText->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    m_qualityText->setFixedWidth(44);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_qualityRow = rowOf(content, {m_quality, m_qualityText}, true);
    layout->addWidget(m_qualityRow);
    m_formatNote = note(Localization::text("RAW、GIF 动图会按原样复制，不做重新编码。"), content);
    layout->addWidget(m_formatNote);
    return content;
}

QWidget* BatchProcessSheet::sizeSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Localization::text("调整方式"), content);
    m_resizeMode = new QComboBox(content);
    m_resizeMode->setAccessibleName(label->text());
    for (const M m : EnumCases<M>::all)
        m_resizeMode->addItem(title(m));
    connect(m_resizeMode, &QComboBox::activated, this, [this](int i) {
        const M mode = EnumCases<M>::all[size_t(i)];
        const auto single = BatchPlanner::singleImageDimension(m_model->images(), mode);
        change([&](BatchSettings& s) {
            s.resizeValue = BatchPlanner::resizeValueAfterModeChange(mode, s.resizeValue, single);
            s.resizeMode = mode;
        });
    });
    layout->addWidget(rowOf(content, {label, m_resizeMode}));

    m_pixelRow = new QWidget(content);
    auto* pixel = new QVBoxLayout(m_pixelRow);
    pixel->setContentsMargins(0, 0, 0, 0);
    auto* pixelLabel = new QLabel(Localization::text("数值"), m_pixelRow);
    m_pixelValue = new QLineEdit(m_pixelRow);
    m_pixelValue->setFixedWidth(120);
    m_pixelValue->setAccessibleName(pixelLabel->text());
    connect(m_pixelValue, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto v = wholeNumber(text);
        if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
            change([&](BatchSettings& s) { s.resizeValue = int(*v); });
    });
    pixel->addWidget(rowOf(m_pixelRow, {pixelLabel, m_pixelValue}));
    pixel->addWidget(note(Localization::text("可放大或缩小；放大最多到原图的 300%，超过部分会按 300% 处理。"), m_pixelRow));
    layout->addWidget(m_pixelRow);

    m_percentRow = new QWidget(content);
    auto* percent = new QVBoxLayout(m_percentRow);
    percent->setContentsMargins(0, 0, 0, 0);
    auto* percentLabel = new QLabel(Localization::text("数值"), m_percentRow);
    m_percentValue = new QSpinBox(m_percentRow);
    m_percentValue->setRange(5, 300);
    m_percentValue->setFixedWidth(80);
    m_percentValue->setAccessibleName(percentLabel->text());
    connect(m_percentValue, &QSpinBox::valueChanged, this,
            [this](int v) { change([&](BatchSettings& s) { s.resizeValue = BatchPlanner::clampedPercent(v); }); });
    percent->addWidget(rowOf(m_percentRow, {percentLabel, m_percentValue, new QLabel(QStringLiteral("%"), m_percentRow)}));
    percent->addWidget(note(Localization::text("范围 5%–300%；可放大或缩小，放大最高到原图的 300%。"), m_percentRow));
    layout->addWidget(m_percentRow);
    return content;
}

QWidget* BatchProcessSheet::renameSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rename = new QCheckBox(Localization::text("按规则重命名（前缀 + 序号）"), content);
    connect(m_rename, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.renameEnabled = on; }); });
    layout->addWidget(m_rename);
    m_renameRows = new QWidget(content);
    auto* rows = new QVBoxLayout(m_renameRows);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* prefixLabel = new QLabel(Localization::text("前缀"), m_renameRows);
    m_prefix = new QLineEdit(m_renameRows);
    m_prefix->setPlaceholderText(Localization::text("如：商品图-"));
    m_prefix->setAccessibleName(prefixLabel->text());
    connect(m_prefix, &QLineEdit::textEdited, this,
            [this](const QString& text) { change([&](BatchSettings& s) { s.renamePrefix = text; }); });
    rows->addWidget(rowOf(m_renameRows, {prefixLabel, m_prefix}, true));
    auto* startLabel = new QLabel(Localization::text("起始序号"), m_renameRows);
    m_startNumber = new QLineEdit(m_renameRows);
    m_startNumber->setFixedWidth(80);
    m_startNumber->setAccessibleName(startLabel->text());
    connect(m_startNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto v = wholeNumber(text))
            change([&](BatchSettings& s) { s.renameStartNumber = *v; });
    });
    m_digits = new QSpinBox(m_renameRows);
    m_digits->setRange(1, 6);
    m_digits->setPrefix(Localization::text("序号位数："));
    m_digits->setAccessibleName(Localization::text("序号位数："));
    connect(m_digits, &QSpinBox::valueChanged, this,
            [this](int v) { change([&](BatchSettings& s) { s.renameDigits = v; }); });
    rows->addWidget(rowOf(m_renameRows, {startLabel, m_startNumber, m_digits}));
    m_example = note(QString(), m_renameRows);
    rows->addWidget(m_example);
    layout->addWidget(m_renameRows);
    return content;
}

void BatchProcessSheet::addAdjustSlider(QVBoxLayout* layout, const char* label, double ImageAdjustments::*field,
                                        double min, double max, double defaultValue, const QString& unit)
{
    auto* name = new QLabel(Localization::text(label), m_adjustRows);
    name->setFixedWidth(64);
    auto* slider = new QSlider(Qt::Horizontal, m_adjustRows);
    slider->setRange(0, kAdjustSteps);
    slider->setAccessibleName(name->text());
    auto* value = new QLabel(m_adjustRows);
    value->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    value->setFixedWidth(50);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setToolTip(Localization::text("双击恢复默认值"));
    value->installEventFilter(this);
    value->setProperty("lumvexAdjustIndex", int(m_adjustSliders.size()));
    connect(slider, &QSlider::valueChanged, this, [this, field, min, max](int v) {
        change([&](BatchSettings& s) { s.adjustments.*field = min + (max - min) * v / kAdjustSteps; });
    });
    layout->addWidget(rowOf(m_adjustRows, {name, slider, value}, true));
    m_adjustSliders.append({slider, value, field, min, max, defaultValue, unit});
}

QWidget* BatchProcessSheet::adjustSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_adjust = new QCheckBox(Localization::text("批量调整（旋转、翻转、色彩、锐化 / 模糊）"), content);
    connect(m_adjust, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.adjustmentsEnabled = on; }); });
    layout->addWidget(m_adjust);
    m_adjustRows = new QWidget(content);
    auto* rows = new QVBoxLayout(m_adjustRows);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* rotationLabel = new QLabel(Localization::text("旋转"), m_adjustRows);
    auto* segments = new QWidget(m_adjustRows);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_rotation = new QButtonGroup(this);
    const char* turns[] = {"不旋转", "向右 90°", "180°", "向左 90°"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(Localization::text(turns[i]), segments);
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_rotation->addButton(button, i);
        segmentRow->addWidget(button);
    }
    connect(m_rotation, &QButtonGroup::idClicked, this,
            [this](int id) { change([&](BatchSettings& s) { s.adjustments.rotationQuarterTurns = id; }); });
    rows->addWidget(rowOf(m_adjustRows, {rotationLabel, segments}));

    auto* flipLabel = new QLabel(Localization::text("翻转（镜像）"), m_adjustRows);
    m_flipH = new QCheckBox(Localization::text("左右翻转"), m_adjustRows);
    m_flipH->setToolTip(Localization::text("水平翻转：左边换到右边，像照镜子"));
    m_flipV = new QCheckBox(Localization::text("上下翻转"), m_adjustRows);
    m_flipV->setToolTip(Localization::text("垂直翻转：上边换到下边，像倒影"));
    connect(m_flipH, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.adjustments.flipHorizontal = on; }); });
    connect(m_flipV, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.adjustments.flipVertical = on; }); });
    auto* flips = rowOf(m_adjustRows, {flipLabel, m_flipH, m_flipV});
    flips->layout()->setSpacing(16);
    rows->addWidget(flips);

    addAdjustSlider(rows, "色相", &ImageAdjustments::hueDegrees, -180, 180, 0, QStringLiteral("°"));
    addAdjustSlider(rows, "红", &ImageAdjustments::redBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, "绿", &ImageAdjustments::greenBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, "蓝", &ImageAdjustments::blueBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, "Gamma", &ImageAdjustments::gamma, 0.4, 2.5, 1, QString());
    addAdjustSlider(rows, "锐化", &ImageAdjustments::sharpen, 0, 2, 0, QString());
    addAdjustSlider(rows, "模糊", &ImageAdjustments::blur, 0, 1, 0, QString());

    auto* closing = new QWidget(m_adjustRows);
    auto* closingRow = new QHBoxLayout(closing);
    closingRow->setContentsMargins(0, 0, 0, 0);
    closingRow->addWidget(
        note(Localization::text("和查看器“调整”的效果一致。双击数值恢复这一项；RAW、GIF 动图保持原格式时会跳过调整。"), closing),
        1);
    m_resetAdjustments = new QPushButton(Localization::text("全部恢复默认"), closing);
    m_resetAdjustments->setAutoDefault(false);
    connect(m_resetAdjustments, &QPushButton::clicked, this,
            [this] { change([](BatchSettings& s) { s.adjustments = ImageAdjustments(); }); });
    closingRow->addWidget(m_resetAdjustments);
    rows->addWidget(closing);
    layout->addWidget(m_adjustRows);
    return content;
}

QWidget* BatchProcessSheet::watermarkSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_watermark = new QCheckBox(Localization::text("批量添加 Logo 水印"), content);
    connect(m_watermark, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.watermark.enabled = on; }); });
    layout->addWidget(m_watermark);
    m_watermarkRows = new QWidget(content);
    auto* rows = new QVBoxLayout(m_watermarkRows);
    rows->setContentsMargins(0, 0, 0, 0);

    if (m_env.presets) {
        auto* presetLabel = new QLabel(Localization::text("预设"), m_watermarkRows);
        m_preset = new QComboBox(m_watermarkRows);
        m_preset->setAccessibleName(presetLabel->text());
        m_preset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_preset->setMinimumContentsLength(8);
        connect(m_preset, &QComboBox::activated, this, [this](int i) {
            const QUuid id = m_preset->itemData(i).toUuid();
            m_selectedPreset = id.isNull() ? std::nullopt : std::optional<QUuid>(id);
            refresh();
        });
        m_applyPreset = new QPushButton(Localization::text("应用"), m_watermarkRows);
        m_deletePreset = new QPushButton(Localization::text("删除"), m_watermarkRows);
        m_savePreset = new QPushButton(Localization::text("保存为预设…"), m_watermarkRows);
        for (QPushButton* b : {m_applyPreset, m_deletePreset, m_savePreset})
            b->setAutoDefault(false);
        connect(m_applyPreset, &QPushButton::clicked, this, [this] { applySelectedPreset(); });
        connect(m_deletePreset, &QPushButton::clicked, this, [this] { deleteSelectedPreset(); });
        connect(m_savePreset, &QPushButton::clicked, this, [this] { askPresetName(); });
        auto* presetRow = new QWidget(m_watermarkRows);
        auto* presetLayout = new QHBoxLayout(presetRow);
        presetLayout->setContentsMargins(0, 0, 0, 0);
        presetLayout->addWidget(presetLabel);
        presetLayout->addWidget(m_preset);
        presetLayout->addWidget(m_applyPreset);
        presetLayout->addWidget(m_deletePreset);
        presetLayout->addStretch(1);
        presetLayout->addWidget(m_savePreset);
        rows->addWidget(presetRow);
    }
    auto* layers = new QWidget(m_watermarkRows);
    m_layerList = new QVBoxLayout(layers);
    m_layerList->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(layers);
    auto* add = new QPushButton(Localization::text("添加 Logo…"), m_watermarkRows);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { addLogoLayer(); });
    rows->addWidget(rowOf(m_watermarkRows, {add}));
    m_noLayers = note(Localization::text("还没有添加 Logo 图层，建议使用透明背景的 PNG。"), m_watermarkRows);
    rows->addWidget(m_noLayers);
    m_previewColumn = new QWidget(m_watermarkRows);
    auto* preview = new QVBoxLayout(m_previewColumn);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(4);
    preview->addWidget(note(Localization::text("预览（第一张图片）"), m_previewColumn));
    m_preview = new QLabel(m_previewColumn);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    preview->addWidget(m_preview);
    rows->addWidget(m_previewColumn);
    rows->addWidget(note(Localization::text("RAW、GIF 动图等不可重新编码的格式会跳过水印，按原样处理。"), m_watermarkRows));
    layout->addWidget(m_watermarkRows);
    return content;
}

QWidget* BatchProcessSheet::destinationSection()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Localization::text("保存到"), content);
    m_destination = new QComboBox(content);
    m_destination->setAccessibleName(label->text());
    for (const auto d : EnumCases<BatchSettings::Destination>::all)
        m_destination->addItem(title(d));
    connect(m_destination, &QComboBox::activated, this, [this](int i) {
        change([&](BatchSettings& s) { s.destination = EnumCases<BatchSettings::Destination>::all[size_t(i)]; });
    });
    layout->addWidget(rowOf(content, {label, m_destination}));

    m_originalRows = new QWidget(content);
    auto* original = new QVBoxLayout(m_originalRows);
    original->setContentsMargins(0, 0, 0, 0);
    auto* modeLabel = new QLabel(Localization::text("原图处理"), m_originalRows);
    m_keepBoth = new QRadioButton(title(BatchSettings::OriginalMode::keepBoth), m_originalRows);
    m_replace = new QRadioButton(title(BatchSettings::OriginalMode::replace), m_originalRows);
    auto* modes = new QButtonGroup(m_originalRows);
    modes->addButton(m_keepBoth, 0);
    modes->addButton(m_replace, 1);
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
        change([&](BatchSettings& s) {
            s.originalMode = id == 0 ? BatchSettings::OriginalMode::keepBoth : BatchSettings::OriginalMode::replace;
        });
    });
    auto* radios = new QWidget(m_originalRows);
    auto* radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, 0, 0, 0);
    radioColumn->addWidget(m_keepBoth);
    radioColumn->addWidget(m_replace);
    auto* modeRow = rowOf(m_originalRows, {modeLabel, radios});
    static_cast<QHBoxLayout*>(modeRow->layout())->setAlignment(modeLabel, Qt::AlignTop);
    original->addWidget(modeRow);
    m_modeHelp = note(QString(), m_originalRows);
    original->addWidget(m_modeHelp);
    layout->addWidget(m_originalRows);

    m_customRows = new QWidget(content);
    auto* custom = new QVBoxLayout(m_customRows);
    custom->setContentsMargins(0, 0, 0, 0);
    auto* folderRow = new QWidget(m_customRows);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    m_folderIcon = new QLabel(folderRow);
    m_folderIcon->setPixmap(Symbols::icon(QStringLiteral("folder"), Token::textSecondary).pixmap(QSize(16, 16), devicePixelRatioF()));
    m_folderText = new QLabel(folderRow);
    m_folderText->setTextFormat(Qt::PlainText);
    m_folderText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* choose = new QPushButton(Localization::text("选择…"), folderRow);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const auto folder = ExportManager::chooseOutputFolder(*m_env.defaults, m_env.chooseFolder))
            change([&](BatchSettings& s) { s.outputFolder = *folder; });
    });
    folderLayout->addWidget(m_folderIcon);
    folderLayout->addWidget(m_folderText, 1);
    folderLayout->addWidget(choose);
    custom->addWidget(folderRow);
    custom->addWidget(note(Localization::text("结果保存为新文件，原图不会被修改；重名时自动加序号，不覆盖任何文件。"), m_customRows));
    layout->addWidget(m_customRows);
    return content;
}

QWidget* BatchProcessSheet::buildRunning()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    m_progress = new QProgressBar(page);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    m_counter = new QLabel(page);
    m_counter->setFont(TextStyle::monospaced(TextStyle::Style::callout, font()));
    m_currentName = new QLabel(page);
    m_currentName->setTextFormat(Qt::PlainText);
    m_currentName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_currentName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tint(m_currentName, Token::textSecondary);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(m_counter);
    counterRow->addWidget(m_currentName, 1);
    layout->addLayout(counterRow);
    auto* cancel = new QPushButton(Localization::text("取消"), page);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { m_model->cancel(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);
    return page;
}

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
    auto* done = new QPushButton(Localization::text("完成"), page);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { accept(); });
    bottom->addWidget(reveal);
    bottom->addStretch(1);
    bottom->addWidget(done);
    m_outcome->addLayout(bottom);
    return page;
}

void BatchProcessSheet::change(const std::function<void(BatchSettings&)>& edit)
{
    if (m_model->phase() == BatchProcessModel::Phase::configure)
        m_model->updateSettings(edit);
}

void BatchProcessSheet::refresh()
{
    const BatchSettings& s = m_model->settings();
    auto setIndex = [](QComboBox* box, int index) {
        if (box->currentIndex() != index) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(index);
        }
    };
    auto setChecked = [](QAbstractButton* button, bool on) {
        if (button->isChecked() != on) {
            const QSignalBlocker block(button);
            button->setChecked(on);
        }
    };
    auto setText = [](QLineEdit* field, const QString& text) {
        // A field being typed in keeps what the user typed.
        if (!field->hasFocus() && field->text() != text)
            field->setText(text);
    };
    auto setValue = [](auto* control, int value) {
        if (control->value() != value) {
            const QSignalBlocker block(control);
            control->setValue(value);
        }
    };

    // Format
    setIndex(m_format, int(m_formats.indexOf(s.format)));
    m_recompress->setVisible(s.format == F::original);
    setChecked(m_recompress, s.recompressOriginal);
    m_qualityRow->setVisible(BatchPlanner::showsQualitySlider(s.format, s.recompressOriginal));
    setValue(m_quality, std::isfinite(s.quality) ? int(std::lround(s.quality * kQualitySteps)) : kQualitySteps);
    m_qualityText->setText(BatchPlanner::qualityText(s.quality));
    m_formatNote->setVisible(s.format == F::original);

    // Size
    setIndex(m_resizeMode, int(std::find(EnumCases<M>::all.begin(), EnumCases<M>::all.end(), s.resizeMode)
                               - EnumCases<M>::all.begin()));
    const bool pixels = s.resizeMode == M::longEdge || s.resizeMode == M::width || s.resizeMode == M::height;
    m_pixelRow->setVisible(pixels);
    setText(m_pixelValue, QLocale().toString(s.resizeValue));
    m_percentRow->setVisible(s.resizeMode == M::percent);
    setValue(m_percentValue, BatchPlanner::clampedPercent(s.resizeValue));

    // Rename
    setChecked(m_rename, s.renameEnabled);
    m_renameRows->setVisible(s.renameEnabled);
    if (!m_prefix->hasFocus() && m_prefix->text() != s.renamePrefix)
        m_prefix->setText(s.renamePrefix);
    setText(m_startNumber, QLocale().toString(s.renameStartNumber));
    setValue(m_digits, std::clamp(s.renameDigits, 1, 6));
    m_example->setText(Localization::text("示例：") + m_model->renamePreview());

    // Adjust
    setChecked(m_adjust, s.adjustmentsEnabled);
    m_adjustRows->setVisible(s.adjustmentsEnabled);
    if (QAbstractButton* turn = m_rotation->button(((s.adjustments.rotationQuarterTurns % 4) + 4) % 4))
        setChecked(turn, true);
    setChecked(m_flipH, s.adjustments.flipHorizontal);
    setChecked(m_flipV, s.adjustments.flipVertical);
    for (const AdjustSlider& a : m_adjustSliders) {
        const double v = s.adjustments.*(a.field);
        const double t = std::isfinite(v) ? std::clamp((v - a.min) / (a.max - a.min), 0.0, 1.0) : 0.0;
        setValue(a.slider, int(std::lround(t * kAdjustSteps)));
        const auto text = BatchPlanner::adjustmentValueText(v, a.defaultValue, a.unit);
        a.value->setText(text.text);
        tint(a.value, text.atDefault ? Token::tertiaryText : Token::textPrimary);
    }
    m_resetAdjustments->setEnabled(!s.adjustments.isIdentity());

    // Watermark
    setChecked(m_watermark, s.watermark.enabled);
    m_watermarkRows->setVisible(s.watermark.enabled);
    if (m_preset) {
        const QList<WatermarkPreset>& presets = m_env.presets->presets();
        if (m_selectedPreset && std::none_of(presets.begin(), presets.end(), [&](const auto& p) { return p.id == *m_selectedPreset; }))
            m_selectedPreset.reset();
        const QSignalBlocker block(m_preset);
        m_preset->clear();
        m_preset->addItem(Localization::text("不使用预设"), QUuid());
        for (const WatermarkPreset& p : presets)
            m_preset->addItem(p.name, p.id);
        m_preset->setCurrentIndex(m_selectedPreset ? m_preset->findData(*m_selectedPreset) : 0);
        m_applyPreset->setEnabled(m_selectedPreset.has_value());
        m_deletePreset->setEnabled(m_selectedPreset.has_value());
        m_savePreset->setEnabled(!s.watermark.layers.isEmpty());
    }
    // Rows follow the layers by id; a row whose layer stays is only updated.
    QList<QUuid> ids;
    for (const WatermarkLayer& l : s.watermark.layers)
        ids << l.id;
    QList<QUuid> shown;
    for (WatermarkLayerRow* row : m_layerRows)
        shown << row->layerID();
    if (ids != shown) {
        for (WatermarkLayerRow* row : m_layerRows)
            delete row;
        m_layerRows.clear();
        while (QLayoutItem* item = m_layerList->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const WatermarkLayer& layer : s.watermark.layers) {
            const QUuid id = layer.id;
            auto* row = new WatermarkLayerRow(
                layer,
                [this](const WatermarkLayer& edited) {
                    change([&](BatchSettings& st) {
                        for (WatermarkLayer& l : st.watermark.layers) {
                            if (l.id == edited.id)
                                l = edited;
                        }
                    });
                },
                [this, id] {
                    change([&](BatchSettings& st) {
                        st.watermark.layers.removeIf([&](const WatermarkLayer& l) { return l.id == id; });
                    });
                },
                m_layerList->parentWidget());
            m_layerRows << row;
            m_layerList->addWidget(row);
            m_layerList->addWidget(divider(m_layerList->parentWidget()));
        }
    } else {
        for (qsizetype i = 0; i < m_layerRows.size(); ++i)
            m_layerRows[i]->setLayer(s.watermark.layers[i]);
    }
    m_noLayers->setVisible(s.watermark.layers.isEmpty());
    if (s.watermark != m_lastWatermark) {
        m_lastWatermark = s.watermark;
        m_model->updateWatermarkPreview();
    }
    refreshWatermark();

    // Destination
    const bool custom = s.destination == BatchSettings::Destination::customFolder;
    setIndex(m_destination, custom ? 1 : 0);
    m_originalRows->setVisible(!custom);
    setChecked(m_keepBoth, s.originalMode == BatchSettings::OriginalMode::keepBoth);
    setChecked(m_replace, s.originalMode == BatchSettings::OriginalMode::replace);
    if (s.originalMode == BatchSettings::OriginalMode::replace) {
        m_modeHelp->setText(Localization::text("原图会先移到废纸篓（可放回），再写入处理结果。"));
        tint(m_modeHelp, Token::systemOrange);
    } else {
        m_modeHelp->setText(Localization::text("结果与原图放在同一文件夹；重名时自动加序号，不覆盖任何文件。"));
        tint(m_modeHelp, Token::textSecondary);
    }
    m_customRows->setVisible(custom);
    m_folderIcon->setVisible(s.outputFolder.has_value());
    if (s.outputFolder) {
        m_folderText->setText(m_folderText->fontMetrics().elidedText(*s.outputFolder, Qt::ElideMiddle,
                                                                     std::max(120, m_folderText->width())));
        m_folderText->setToolTip(*s.outputFolder);
        tint(m_folderText, Token::textPrimary);
    } else {
        m_folderText->setText(Localization::text("尚未选择输出文件夹"));
        m_folderText->setToolTip(QString());
        tint(m_folderText, Token::textSecondary);
    }
    m_start->setEnabled(m_model->canStart());
}

void BatchProcessSheet::refreshWatermark()
{
    const QImage& image = m_model->watermarkPreview();
    m_previewColumn->setVisible(!image.isNull() && m_model->settings().watermark.enabled);
    if (image.isNull()) {
        m_preview->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(kWidth - 80, 160) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}

void BatchProcessSheet::refreshProgress()
{
    const qsizetype total = m_model->runningTotal();
    m_progress->setMaximum(int(std::clamp<qsizetype>(total, 1, std::numeric_limits<int>::max())));
    m_progress->setValue(int(std::min<qsizetype>(m_model->completedCount(), m_progress->maximum())));
    m_counter->setText(Localization::format("%lld / %lld", m_model->completedCount(), total));
    const QString name = m_model->currentFilename();
    m_currentName->setText(m_currentName->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(80, m_currentName->width())));
    m_currentName->setToolTip(name);
}

void BatchProcessSheet::showPhase()
{
    switch (m_model->phase()) {
    case BatchProcessModel::Phase::configure: m_pages->setCurrentIndex(0); break;
    case BatchProcessModel::Phase::running:
        m_pages->setCurrentIndex(1);
        refreshProgress();
        break;
    case BatchProcessModel::Phase::finished:
        m_pages->setCurrentIndex(2);
        showOutcome();
        if (m_closeWhenDone) {
            QDialog::reject();
            return;
        }
        if (m_model->summary() && m_model->summary()->resizeClampedCount() >= 1) {
            auto* alert = new QMessageBox(QMessageBox::Information, Localization::text("部分图片放大倍数超过 300%"),
                                          Localization::text("部分图片放大倍数超过 300%"), QMessageBox::NoButton, this);
            alert->setInformativeText(Localization::format(
                "其中 %lld 张图片按设置算出的放大倍数超过了原图的 300%，已自动按原图的 300% 处理。",
                m_model->summary()->resizeClampedCount()));
            alert->addButton(Localization::text("好"), QMessageBox::AcceptRole);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setObjectName(QStringLiteral("resizeClampAlert"));
            alert->open();
        }
        break;
    }
    // The sheet is as tall as the page it shows.
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        const bool current = page == m_pages->currentWidget();
        page->setSizePolicy(current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    if (QLayout* l = m_pages->currentWidget()->layout())
        l->activate();
    adjustSize();
}

void BatchProcessSheet::showOutcome()
{
    delete m_outcomeBlock;
    m_outcomeBlock = nullptr;
    const std::optional<BatchSummary>& summary = m_model->summary();
    if (!summary)
        return;
    m_outcomeBlock = new QWidget(m_pages->widget(2));
    auto* block = new QVBoxLayout(m_outcomeBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);

    auto status = [&](const QString& symbol, Token token, const QString& text) {
        auto* item = new QWidget(m_outcomeBlock);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* icon = new QLabel(item);
        icon->setPixmap(Symbols::icon(symbol, token).pixmap(QSize(16, 16), devicePixelRatioF()));
        auto* label = new QLabel(text, item);
        tint(label, token);
        row->addWidget(icon);
        row->addWidget(label);
        return item;
    };
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(16);
    const qsizetype failed = summary->results.size() - summary->succeededCount();
    statusRow->addWidget(status(QStringLiteral("checkmark.circle.fill"), Token::systemGreen,
                                Localization::format("成功 %lld 张", summary->succeededCount())));
    if (failed >= 1)
        statusRow->addWidget(status(QStringLiteral("xmark.circle.fill"), Token::systemRed,
                                    Localization::format("失败 %lld 张", failed)));
    if (summary->cancelled)
        statusRow->addWidget(status(QStringLiteral("exclamationmark.circle"), Token::systemOrange,
                                    Localization::text("已取消，剩余未处理")));
    statusRow->addStretch(1);
    block->addLayout(statusRow);
    if (const qsizetype n = summary->watermarkSkippedCount())
        block->addWidget(note(Localization::format("其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过水印。", n),
                              m_outcomeBlock, Token::systemOrange));
    if (m_model->replaceUndoRegistered())
        block->addWidget(note(Localization::text("已替换的原图在废纸篓中；关闭面板后在主窗口按 Ctrl+Z 可撤销这次替换（原图放回原处）。"),
                              m_outcomeBlock));
    if (const qsizetype n = summary->adjustmentSkippedCount())
        block->addWidget(note(Localization::format("其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过调整。", n),
                              m_outcomeBlock, Token::systemOrange));
    if (const qsizetype n = summary->resizeClampedCount())
        block->addWidget(note(Localization::format("其中 %lld 张放大倍数超过原图 300%，已按 300% 处理。", n),
                              m_outcomeBlock, Token::systemOrange));
    const QList<BatchItemResult> failures = summary->failures();
    if (const auto reason = BatchPlanner::sharedFailureReason(failures))
        block->addWidget(reasonLine(Localization::format("%lld 张失败：", failures.size()) + *reason, m_outcomeBlock,
                                    Token::systemRed));
    if (!failures.isEmpty()) {
        auto* list = new QTableView(m_outcomeBlock);
        list->setObjectName(QStringLiteral("failureList"));
        list->setModel(new FailureModel(failures, list));
        list->setFixedHeight(140);
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        list->setShowGrid(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setTextElideMode(Qt::ElideMiddle);
        list->setColumnWidth(0, 150);
        list->horizontalHeader()->setStretchLastSection(true);
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
        list->setWordWrap(false);
        block->addWidget(list);
    }
    m_outcome->insertWidget(0, m_outcomeBlock);
}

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
    QPushButton* replace = ask->addButton(Localization::text("替换"), QMessageBox::DestructiveRole);
    QPushButton* always = ask->addButton(Localization::text("替换，以后不再提醒"), QMessageBox::AcceptRole);
    QPushButton* cancel = ask->addButton(Localization::text("取消"), QMessageBox::RejectRole);
    ask->setDefaultButton(cancel);
    ask->setEscapeButton(cancel);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QMessageBox::buttonClicked, this, [this, replace, always](QAbstractButton* clicked) {
        if (clicked == always)
            m_env.settingsManager->setConfirmBeforeReplace(false);
        if (clicked == replace || clicked == always)
            m_model->start();
    });
    ask->open();
}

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
    const QUuid id = *m_selectedPreset;
    m_selectedPreset.reset();
    m_env.presets->remove(id);
    refresh();
}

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
        m_model->cancel();
        return;
    }
    QDialog::reject();
}

void BatchProcessSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_model->phase() == BatchProcessModel::Phase::running) {
        event->accept();
        return;
    }
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BatchProcessSheet::closeEvent(QCloseEvent* event)
{
    if (m_model->phase() == BatchProcessModel::Phase::running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchProcessSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Colours are resolved from their tokens again for the new palette.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QVariant token = label->property("lumvexToken");
        if (token.isValid())
            tint(label, Token(token.toInt()));
    }
}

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
