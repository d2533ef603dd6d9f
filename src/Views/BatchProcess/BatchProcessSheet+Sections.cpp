/*
 * Builds the controls of each settings section and keeps them in step with the model's
 * BatchSettings. Data runs in a circle: a user's action passes an edit to change(), and refresh()
 * writes the stored settings back into the controls. That circle ends because refresh() writes
 * where a control differs and blocks signals that would count as a new edit. The section builders
 * must run before refresh(), which uses their widgets without checking, apart from the optional
 * preset box. Rows that do not apply are hidden, not destroyed, so their values survive a change
 * of mode.
 */
#include "Views/BatchProcess/BatchProcessSheet.h"

#include "Views/BatchProcess/BatchProcessSheet+Private.h"
#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "Editing/ExportLog.h"
#include "Editing/ImageEncoder.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "Services/BatchPlanner.h"
#include "Services/ExportManager.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/WatermarkLayerRow.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Common/SegmentButton.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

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

// The six sections of the configure form, and how they follow the model.

using namespace BatchSheetParts;

// Replaces the choices in the format box, which must already exist. Box and m_formats have to keep
// the same order, because the box's handler uses the chosen position as an index into m_formats.
void BatchProcessSheet::offerFormats(const QList<BatchSettings::OutputFormat>& formats)
{
    if (formats == m_formats)
        return;
    m_formats = formats;
    // Adding to an empty box or removing the current entry moves its current index, so the box's
    // signals are held until the function returns.
    const QSignalBlocker blocker(m_format);
    // In place: cleared and filled again, the box with the keys was heard
    // changing three times (empty, the first format, the chosen one) when
    // the formats the encoders offer came in, its choice the same.
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        // Example: going from three entries A, B, C to A, C leaves the first alone, renames the
        // second to C and lets the loop below drop the third.
        const QString name = title(m_formats[i]);
        if (i >= m_format->count())
            m_format->addItem(name);
        else if (m_format->itemText(int(i)) != name)
            m_format->setItemText(int(i), name);
    }
    while (m_format->count() > m_formats.size())
        m_format->removeItem(m_format->count() - 1);
    // A stored format that is not on offer gives -1, which leaves the box without a choice. The
    // setting itself is not touched.
    const int chosen = int(m_formats.indexOf(m_model->settings().format));
    if (m_format->currentIndex() != chosen)
        m_format->setCurrentIndex(chosen);
}

// Creates the format box, the recompress option and the quality row. Which of them show is decided
// in refresh(), since that depends on the chosen format.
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
    // Unlike currentIndexChanged, activated is emitted for the user's choice alone, so setting the
    // index from code does not come back as an edit. The lambda reads m_formats when it runs and
    // so follows a list replaced by offerFormats().
    connect(m_format, &QComboBox::activated, this, [this](int i) { change([&](BatchSettings& s) { s.format = m_formats[i]; }); });
    layout->addWidget(rowOf(content, {label, m_format}));
    m_recompress = new QCheckBox(Localization::text("重新压缩（仅对 JPG/HEIC/WebP 等可压缩原图生效）"), content);
    connect(m_recompress, &QCheckBox::toggled, this, [this](bool on) { change([&](BatchSettings& s) { s.recompressOriginal = on; }); });
    layout->addWidget(m_recompress);
    m_quality = new QSlider(Qt::Horizontal, content);
    // Positions are the whole percents the label shows and the encoder
    // writes, so what is chosen is what is stored: an arrow moves one
    // percent, a page ten.
    m_quality->setRange(10, 100);
    m_quality->setSingleStep(1);
    m_quality->setPageStep(10);
    m_quality->setAccessibleName(Localization::text("质量"));
    // Gives a screen reader the quality in the words of the label beside the slider: position 85
    // becomes 0.85 and is then worded by the same qualityText() that refresh() uses.
    SliderAccessible::setReader(m_quality, [](int percent) {
        const double quality = percent / 100.0;
        return SliderAccessible::Reading{double(ImageEncoder::qualityPercent(quality)), BatchPlanner::qualityText(quality)};
    });
    // The setting is a fraction, so position 85 is stored as 0.85. This signal also fires for
    // changes made in code, which is why refresh() blocks it while it sets the slider.
    connect(m_quality, &QSlider::valueChanged, this,
            [this](int percent) { change([&](BatchSettings& s) { s.quality = percent / 100.0; }); });
    m_qualityText = new QLabel(content);
    m_qualityText->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    // Fixed width, right alignment and a monospaced font keep the slider from shifting as the
    // number gains or loses a digit.
    m_qualityText->setFixedWidth(44);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The last argument leaves out the trailing stretch, so the slider takes the spare width.
    // Slider and text share one row widget, and refresh() hides them together.
    m_qualityRow = rowOf(content, {m_quality, m_qualityText}, true);
    layout->addWidget(m_qualityRow);
    m_formatNote = note(Localization::text("RAW、GIF 动图会按原样复制，不做重新编码。"), content);
    layout->addWidget(m_formatNote);
    return content;
}

// Two alternative rows, one for pixels and one for percent, edit the same resizeValue. refresh()
// shows the row that fits the resize mode, or neither.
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
    // A number that made sense in pixels may make none as a percentage, so the value is worked out
    // anew for the new mode, helped by the image's own dimension when there is a single one. Both
    // fields are set in one edit; otherwise 1920 pixels could be read as 1920 percent in between.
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
    // textEdited is emitted for typing and not for setText(), so refresh() can fill this field
    // without blocking signals.
    connect(m_pixelValue, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto v = wholeNumber(text);
        // The text is parsed as 64 bits and checked before narrowing: 3000000000 parses but
        // exceeds the int limit of 2147483647, so it is ignored. An empty or unreadable text is
        // ignored too, and the last accepted value stays stored.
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
    // The same limits the note below states. The spin box enforces them itself, so a value outside
    // them cannot be entered.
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

// Builds the checkbox and, in one container, the rows that depend on it, so that refresh() can
// show or hide them with a single call.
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
    // The start number is stored at the full 64 bits, so it needs no range check like the one for
    // pixels. Text that is no whole number leaves the previous start number in place.
    connect(m_startNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto v = wholeNumber(text))
            change([&](BatchSettings& s) { s.renameStartNumber = *v; });
    });
    m_digits = new QSpinBox(m_renameRows);
    // refresh() clamps to the same 1 to 6 before it sets this box; the two places must agree if
    // the range changes.
    m_digits->setRange(1, 6);
    m_digits->setPrefix(Localization::text("序号位数："));
    m_digits->setAccessibleName(Localization::text("序号位数："));
    connect(m_digits, &QSpinBox::valueChanged, this,
            [this](int v) { change([&](BatchSettings& s) { s.renameDigits = v; }); });
    rows->addWidget(rowOf(m_renameRows, {startLabel, m_startNumber, m_digits}));
    // Starts empty, because the example depends on the prefix, the start number and the digits;
    // refresh() words it.
    m_example = note(QString(), m_renameRows);
    rows->addWidget(m_example);
    layout->addWidget(m_renameRows);
    return content;
}

// Adds one row that ties a double field of ImageAdjustments to a slider of whole steps. The member
// pointer lets one function serve each adjustment, and refresh() uses the same pointer for the way
// back. It needs m_adjustRows to exist, as the widgets are made its children.
void BatchProcessSheet::addAdjustSlider(QVBoxLayout* layout, const char* label, double ImageAdjustments::*field,
                                        double min, double max, double defaultValue, const QString& unit)
{
    auto* name = new QLabel(Localization::text(label), m_adjustRows);
    name->setFixedWidth(64);
    auto* slider = new QSlider(Qt::Horizontal, m_adjustRows);
    slider->setRange(0, kAdjustSteps);
    // An arrow moves a hundredth of the range, which the value shows.
    slider->setSingleStep(kAdjustSteps / 100);
    slider->setPageStep(kAdjustSteps / 10);
    slider->setAccessibleName(name->text());
    // The reader turns a position back into the field's value and words it like the label. The
    // captures are copies, because this runs long after the function has returned.
    SliderAccessible::setReader(slider, [min, max, defaultValue, unit](int position) {
        const BatchPlanner::ValueText shown =
            BatchPlanner::adjustmentValueText(min + (max - min) * position / kAdjustSteps, defaultValue, unit);
        return SliderAccessible::Reading{shown.number, shown.text};
    });
    auto* value = new QLabel(m_adjustRows);
    value->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    value->setFixedWidth(50);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setToolTip(Localization::text("双击恢复默认值"));
    // A QLabel has no signal for a double click, so the sheet watches the label's events itself.
    value->installEventFilter(this);
    // Taken before the entry is appended below, so it equals the entry's own index: the first
    // slider gets 0, the next 1. Appending earlier would shift each label to the following slider.
    value->setProperty("lumvexAdjustIndex", int(m_adjustSliders.size()));
    // Maps position to value: on the hue slider, from -180 to 180, position 500 gives 0 and
    // position 750 gives 90. The product is a double before the division, so no fraction is lost
    // to integer arithmetic.
    connect(slider, &QSlider::valueChanged, this, [this, field, min, max](int v) {
        change([&](BatchSettings& s) { s.adjustments.*field = min + (max - min) * v / kAdjustSteps; });
    });
    layout->addWidget(rowOf(m_adjustRows, {name, slider, value}, true));
    // Keeps what refresh() needs to reverse the mapping and word the value. The order of the calls
    // in adjustSection() fixes the index of each entry.
    m_adjustSliders.append({slider, value, field, min, max, defaultValue, unit});
}

// m_adjustRows is created before any row, since addAdjustSlider() attaches its widgets to it. The
// section's checkbox stays outside, or hiding the rows would hide the way to bring them back.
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
    segments->setObjectName(QStringLiteral("rotationSegments"));
    // One choice of four, to the keyboard and to a screen reader.
    Accessibility::setRole(segments, QAccessible::Grouping);
    segments->setAccessibleName(rotationLabel->text());
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_rotation = new QButtonGroup(this);
    const char* turns[] = {TEXT_NOOP("不旋转"), TEXT_NOOP("向右 90°"), TEXT_NOOP("180°"), TEXT_NOOP("向左 90°")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new SegmentButton(Localization::text(turns[i]), segments);
        // The button id is the number of quarter turns to the right, so three turns right stand
        // for 90° left. The labels above must keep that order.
        m_rotation->addButton(button, i);
        segmentRow->addWidget(button);
    }
    // Clicks and arrow keys alike; refresh() sets the buttons with signals blocked.
    connect(m_rotation, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A change of choice emits twice, once for the button going off and once for the one
        // coming on; only the second counts. Comparing with the stored turn keeps a button that
        // was merely set to match the model from becoming another edit.
        if (on && m_model->settings().adjustments.rotationQuarterTurns != id)
            change([&](BatchSettings& s) { s.adjustments.rotationQuarterTurns = id; });
    });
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

    // The limits also decide where the default sits: in the middle for hue and the colour
    // balances, at the left end for sharpen and blur, and at about 286 of 1000 for gamma, since 1
    // lies 0.6 into a range of 2.1.
    addAdjustSlider(rows, TEXT_NOOP("色相"), &ImageAdjustments::hueDegrees, -180, 180, 0, QStringLiteral("°"));
    addAdjustSlider(rows, TEXT_NOOP("红"), &ImageAdjustments::redBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, TEXT_NOOP("绿"), &ImageAdjustments::greenBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, TEXT_NOOP("蓝"), &ImageAdjustments::blueBalance, -0.5, 0.5, 0, QString());
    addAdjustSlider(rows, TEXT_NOOP("伽马"), &ImageAdjustments::gamma, 0.4, 2.5, 1, QString());
    addAdjustSlider(rows, TEXT_NOOP("锐化"), &ImageAdjustments::sharpen, 0, 2, 0, QString());
    addAdjustSlider(rows, TEXT_NOOP("模糊"), &ImageAdjustments::blur, 0, 1, 0, QString());

    auto* closing = new QWidget(m_adjustRows);
    auto* closingRow = new QHBoxLayout(closing);
    closingRow->setContentsMargins(0, 0, 0, 0);
    closingRow->addWidget(
        note(Localization::text("和查看器“调整”的效果一致。双击数值恢复这一项；RAW、GIF 动图保持原格式时会跳过调整。"), closing),
        1);
    m_resetAdjustments = new QPushButton(Localization::text("全部恢复默认"), closing);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter typed in a
    // field could then press it and discard the adjustments.
    m_resetAdjustments->setAutoDefault(false);
    // Replaces the whole structure, so rotation and flips go back as well as the sliders. Whether
    // adjustments are enabled is a separate setting and stays.
    connect(m_resetAdjustments, &QPushButton::clicked, this,
            [this] { change([](BatchSettings& s) { s.adjustments = ImageAdjustments(); }); });
    closingRow->addWidget(m_resetAdjustments);
    rows->addWidget(closing);
    layout->addWidget(m_adjustRows);
    return content;
}

// Creates the fixed parts of the section. The layer rows are missing here on purpose: their number
// follows the settings, so refresh() makes them.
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

    // Without a preset store none of these controls are made, and refresh() tests m_preset before
    // it touches them.
    if (m_env.presets) {
        auto* presetLabel = new QLabel(Localization::text("预设"), m_watermarkRows);
        m_preset = new QComboBox(m_watermarkRows);
        m_preset->setAccessibleName(presetLabel->text());
        // The box is sized for a minimum of eight characters and not for its longest entry, so a
        // long preset name cannot widen the sheet.
        m_preset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_preset->setMinimumContentsLength(8);
        connect(m_preset, &QComboBox::activated, this, [this](int i) {
            // The entry for no preset carries a null id, which becomes an empty selection.
            // Choosing a preset changes no settings until it is applied, so this calls refresh()
            // directly, to update the buttons, and does not go through change().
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
    // This container is also the parent refresh() gives to the layer rows, which it reaches
    // through the layout's parentWidget().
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

// Offers two kinds of destination, each with rows of its own: beside the originals, with a choice
// of what happens to them, or in a chosen folder.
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
    // The position in the box is used as an index into the enum's cases, which holds because the
    // box was filled from that same list.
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
    // The group makes the two buttons exclusive and gives them the ids 0 and 1, which the handler
    // below translates into the mode.
    auto* modes = new QButtonGroup(m_originalRows);
    modes->addButton(m_keepBoth, 0);
    modes->addButton(m_replace, 1);
    // The chosen member, however it was chosen (a click, the arrows, a
    // reader's toggle); refresh() sets the buttons to what is stored.
    connect(modes, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        const auto mode = id == 0 ? BatchSettings::OriginalMode::keepBoth : BatchSettings::OriginalMode::replace;
        // The button going off also reports here and is ignored. The comparison keeps a button set
        // to the stored mode from causing another edit.
        if (on && m_model->settings().originalMode != mode)
            change([&](BatchSettings& s) { s.originalMode = mode; });
    });
    auto* radios = new QWidget(m_originalRows);
    auto* radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, 0, 0, 0);
    radioColumn->addWidget(m_keepBoth);
    radioColumn->addWidget(m_replace);
    auto* modeRow = rowOf(m_originalRows, {modeLabel, radios});
    // Keeps the label level with the first of the two stacked buttons; by default it would be
    // centred between them.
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
    m_folderText = new ElidedLabel(folderRow);
    m_folderText->setObjectName(QStringLiteral("outputFolderText"));
    auto* choose = new QPushButton(Localization::text("选择…"), folderRow);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] {
        // When no folder comes back, the previous one stays. The defaults pointer is dereferenced
        // here, so it must be set in the sheet's environment.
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

// Writes the stored settings into the controls, section by section. It may run at each keystroke,
// so the helpers below compare first and touch a control just when it differs; this spares the
// reader needless announcements and leaves a cursor where it is.
void BatchProcessSheet::refresh()
{
    // Out of sight behind a run, the settings page keeps still: a reader
    // hears every change of a hidden control. It catches up as it shows.
    if (m_pages->currentIndex() != 0) {
        // Remembers that a refresh was skipped, so that the page can be brought up to date when it
        // is shown again.
        m_settingsBehind = true;
        return;
    }
    m_settingsBehind = false;
    const BatchSettings& s = m_model->settings();
    // Writes just on a difference, and with signals blocked. The helpers for buttons and numbers
    // follow the same pattern, as their controls also emit when set from code.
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
    // A generic lambda, because sliders and spin boxes share value() and setValue() but have no
    // common base that offers both.
    auto setValue = [](auto* control, int value) {
        if (control->value() != value) {
            const QSignalBlocker block(control);
            control->setValue(value);
        }
    };

    // Format
    setIndex(m_format, int(m_formats.indexOf(s.format)));
    // Hiding the box does not clear the setting, so going back to the original format finds the
    // earlier choice.
    m_recompress->setVisible(s.format == F::original);
    setChecked(m_recompress, s.recompressOriginal);
    // Visibility depends on both values, because with the original format the quality matters only
    // when recompressing.
    m_qualityRow->setVisible(BatchPlanner::showsQualitySlider(s.format, s.recompressOriginal));
    setValue(m_quality, ImageEncoder::qualityPercent(s.quality));
    m_qualityText->setText(BatchPlanner::qualityText(s.quality));
    m_formatNote->setVisible(s.format == F::original);

    // Size
    setIndex(m_resizeMode, int(std::find(EnumCases<M>::all.begin(), EnumCases<M>::all.end(), s.resizeMode)
                               - EnumCases<M>::all.begin()));
    // These three modes count in pixels. A mode that is neither one of them nor percent hides both
    // rows.
    const bool pixels = s.resizeMode == M::longEdge || s.resizeMode == M::width || s.resizeMode == M::height;
    m_pixelRow->setVisible(pixels);
    // Written in the user's locale, possibly with group separators such as 1,920. wholeNumber()
    // reads with the same locale first, so the text can be edited and parsed again.
    setText(m_pixelValue, QLocale().toString(s.resizeValue));
    m_percentRow->setVisible(s.resizeMode == M::percent);
    // The percent box is set even while hidden, when the stored number may be pixels such as 1920.
    // The clamped figure stays in the box: with signals blocked it cannot overwrite the stored
    // pixels.
    setValue(m_percentValue, BatchPlanner::clampedPercent(s.resizeValue));

    // Rename
    setChecked(m_rename, s.renameEnabled);
    m_renameRows->setVisible(s.renameEnabled);
    if (!m_prefix->hasFocus() && m_prefix->text() != s.renamePrefix)
        m_prefix->setText(s.renamePrefix);
    setText(m_startNumber, QLocale().toString(s.renameStartNumber));
    // Clamped to the range of the spin box, so the comparison inside setValue() is made with a
    // value the box can really hold.
    setValue(m_digits, std::clamp(s.renameDigits, 1, 6));
    // Worded as its section opens: a reader hears a closed section's label
    // renamed at every change of the format.
    WhenShown::apply(m_example, QStringLiteral("words"),
                     [example = QPointer<QLabel>(m_example), text = Localization::format("示例：%@", m_model->renamePreview())] {
                         // May run after refresh() has returned. It therefore holds the finished
                         // text by value, and the label through a QPointer that reads null once
                         // the label has been deleted.
                         if (example && example->text() != text)
                             example->setText(text);
                     });

    // Adjust
    setChecked(m_adjust, s.adjustmentsEnabled);
    m_adjustRows->setVisible(s.adjustmentsEnabled);
    // Brings any stored count into 0 to 3, where the button ids lie: 5 gives 1, and -1 gives 3,
    // since C++ leaves -1 % 4 at -1 before the 4 is added. Checking one button of the exclusive
    // group releases the others.
    if (QAbstractButton* turn = m_rotation->button(((s.adjustments.rotationQuarterTurns % 4) + 4) % 4))
        setChecked(turn, true);
    setChecked(m_flipH, s.adjustments.flipHorizontal);
    setChecked(m_flipV, s.adjustments.flipVertical);
    for (const AdjustSlider& a : m_adjustSliders) {
        const double v = s.adjustments.*(a.field);
        // The reverse of the slider's mapping: hue 90 gives (90 + 180) / 360 = 0.75, hence
        // position 750. Values out of range stop at an end. Infinity and NaN are caught first and
        // go to 0, because clamping does not remove a NaN and rounding one has no defined result.
        const double t = std::isfinite(v) ? std::clamp((v - a.min) / (a.max - a.min), 0.0, 1.0) : 0.0;
        // Rounding can miss the stored value slightly: gamma 1 lands on 286, which would map back
        // to 1.0006. Because the signal is blocked, the stored 1 stays exact.
        setValue(a.slider, int(std::lround(t * kAdjustSteps)));
        // Worded from the stored value and not from the slider, so rounding or clamping of the
        // position does not show in the text. A value at its default is drawn in the quieter
        // colour.
        const auto text = BatchPlanner::adjustmentValueText(v, a.defaultValue, a.unit);
        a.value->setText(text.text);
        tint(a.value, text.atDefault ? Token::textSecondary : Token::textPrimary);
    }
    m_resetAdjustments->setEnabled(!s.adjustments.isIdentity());

    // Watermark
    setChecked(m_watermark, s.watermark.enabled);
    m_watermarkRows->setVisible(s.watermark.enabled);
    if (m_preset) {
        const QList<WatermarkPreset>& presets = m_env.presets->presets();
        // The chosen preset may have been deleted from the store meanwhile. Dropping it first
        // makes the box fall back to its first entry and the buttons below switch off.
        if (m_selectedPreset && std::none_of(presets.begin(), presets.end(), [&](const auto& p) { return p.id == *m_selectedPreset; }))
            m_selectedPreset.reset();
        // Filled again only when the presets changed: every refill is a
        // change a reader hears, and the sheet refreshes at each key.
        QList<std::pair<QString, QUuid>> items{{Localization::text("不使用预设"), QUuid()}};
        for (const WatermarkPreset& p : presets)
            items.append({p.name, p.id});
        // The count is compared first, which keeps the loop's positions valid in both lists. Name
        // and id must both match, so a renamed preset also causes a refill.
        bool same = m_preset->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = m_preset->itemText(i) == items[i].first && m_preset->itemData(i).toUuid() == items[i].second;
        // Held for both the refill and the index change below, since clearing and adding entries
        // move the current index by themselves.
        const QSignalBlocker block(m_preset);
        if (!same) {
            m_preset->clear();
            for (const auto& [name, id] : items)
                m_preset->addItem(name, id);
        }
        // Entry 0 is the one for no preset. A selection that is still set was found in the store
        // above and so has an entry in the box.
        const int current = m_selectedPreset ? m_preset->findData(*m_selectedPreset) : 0;
        if (m_preset->currentIndex() != current)
            m_preset->setCurrentIndex(current);
        m_applyPreset->setEnabled(m_selectedPreset.has_value());
        m_deletePreset->setEnabled(m_selectedPreset.has_value());
        // Saving needs at least one layer, since a preset without layers would have nothing to
        // apply.
        m_savePreset->setEnabled(!s.watermark.layers.isEmpty());
    }
    // Rows follow the layers by id; a row whose layer stays is only updated.
    QList<QUuid> ids;
    for (const WatermarkLayer& l : s.watermark.layers)
        ids << l.id;
    QList<QUuid> shown;
    for (WatermarkLayerRow* row : m_layerRows)
        shown << row->layerID();
    // The order counts as well as the ids. Going from layers A, B to A, B, C, or to B, A, remakes
    // all rows; an edit within a layer leaves the ids alone and takes the other branch, so the
    // control being used survives.
    if (ids != shown) {
        for (WatermarkLayerRow* row : m_layerRows)
            delete row;
        m_layerRows.clear();
        // Deleting a row also takes it out of the layout, so what remains here are the dividers.
        // takeAt() hands over the item, and both it and its widget must be deleted by hand.
        while (QLayoutItem* item = m_layerList->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const WatermarkLayer& layer : s.watermark.layers) {
            // Copied, because the remove callback outlives this loop and the layer the reference
            // points to.
            const QUuid id = layer.id;
            auto* row = new WatermarkLayerRow(
                layer,
                [this](const WatermarkLayer& edited) {
                    change([&](BatchSettings& st) {
                        // The layer is looked up by id and not by position, so the edit reaches
                        // the right one even if the list has changed since the row was made. If
                        // the id is gone, nothing happens.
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
            // The divider is not kept in any list; the clearing loop above finds it through the
            // layout.
            m_layerList->addWidget(divider(m_layerList->parentWidget()));
        }
    } else {
        // Equal id lists mean equal length and order, so one index serves both the rows and the
        // layers.
        for (qsizetype i = 0; i < m_layerRows.size(); ++i)
            m_layerRows[i]->setLayer(s.watermark.layers[i]);
    }
    m_noLayers->setVisible(s.watermark.layers.isEmpty());
    // Other settings also lead here, and the preview is asked for again only when the watermark
    // itself differs from the last one seen. The copy is stored before the call, so a refresh()
    // set off by the update would find no difference and not ask again.
    if (s.watermark != m_lastWatermark) {
        m_lastWatermark = s.watermark;
        m_model->updateWatermarkPreview();
    }
    refreshWatermark();

    // Destination
    const bool custom = s.destination == BatchSettings::Destination::customFolder;
    // Relies on the custom folder being the second case of the enum the box was filled from.
    setIndex(m_destination, custom ? 1 : 0);
    m_originalRows->setVisible(!custom);
    // An exclusive group refuses to uncheck its checked button. When the mode turns to replace,
    // this line has no effect and the next one makes the switch by checking the other button.
    setChecked(m_keepBoth, s.originalMode == BatchSettings::OriginalMode::keepBoth);
    setChecked(m_replace, s.originalMode == BatchSettings::OriginalMode::replace);
    // The explanation follows the mode, and the warning colour marks the choice that moves the
    // original file. It is set even while its rows are hidden, so it is right when they show.
    if (s.originalMode == BatchSettings::OriginalMode::replace) {
        m_modeHelp->setText(Localization::text("原图会先移到废纸篓（可放回），再写入处理结果。"));
        tint(m_modeHelp, Token::systemOrange);
    } else {
        m_modeHelp->setText(Localization::text("结果与原图放在同一文件夹；重名时自动加序号，不覆盖任何文件。"));
        tint(m_modeHelp, Token::textSecondary);
    }
    m_customRows->setVisible(custom);
    m_folderIcon->setVisible(s.outputFolder.has_value());
    // Without a folder the line says so in the quieter colour, and the icon is hidden with it.
    if (s.outputFolder) {
        m_folderText->setFullText(*s.outputFolder);
        tint(m_folderText, Token::textPrimary);
    } else {
        m_folderText->setFullText(Localization::text("尚未选择输出文件夹"));
        tint(m_folderText, Token::textSecondary);
    }
    // The model decides whether a run may start; asking it at each refresh keeps the button in
    // step with the settings just shown.
    m_start->setEnabled(m_model->canStart());
}

