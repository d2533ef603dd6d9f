/*
 * Shows one watermark layer as a row of controls and turns each edit into a call with the whole
 * changed layer. The constructor builds the controls, then refresh() fills them from m_layer;
 * setLayer() replaces m_layer and goes through refresh() as well. Edits run the other way: the
 * anchor box or a slider writes its field of m_layer and passes the layer to m_onChange. The
 * thumbnail arrives later through Async::run, so its result is checked against the path the layer
 * has by then.
 */
#include "Views/BatchProcess/WatermarkLayerRow.h"

#include "App/Theme/LumvexTheme.h"
#include "Services/BatchPlanner.h"
#include "Utilities/Async.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsDecoder.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kThumbnail = 32;
// Sliders move in hundredths so the stored value keeps its fraction.
constexpr int kSteps = 100;

// Read off the main thread, through the bounded decoder.
QImage thumbnailOf(const QString& path, qreal ratio)
{
    // Rounded up so a fractional ratio never asks for too few pixels: 32 at 1.3 is 41.6, decoded
    // at 42. A failed decode becomes a null image, which refresh() ignores.
    return VipsDecoder::decodeFile(path, int(std::ceil(kThumbnail * ratio))).value_or(QImage());
}

} // namespace

WatermarkLayerRow::WatermarkLayerRow(const WatermarkLayer& layer, std::function<void(const WatermarkLayer&)> onChange,
                                     std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_layer(layer), m_onChange(std::move(onChange))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    m_thumbnail = new QLabel(this);
    m_thumbnail->setFixedSize(kThumbnail, kThumbnail);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);
    // A file name that looks like markup is shown literally.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(40);
    // The name's own length is ignored, so a long one cannot widen the row.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* remove = new QToolButton(this);
    remove->setAutoRaise(true);
    remove->setIcon(Symbols::icon(QStringLiteral("trash"), LumvexTheme::Token::systemRed));
    remove->setToolTip(Localization::text("删除"));
    remove->setAccessibleName(Localization::text("删除"));
    connect(remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    header->addWidget(m_thumbnail);
    header->addWidget(m_name, 1);
    header->addWidget(remove);
    column->addLayout(header);

    auto* anchorRow = new QHBoxLayout;
    auto* anchorLabel = new QLabel(Localization::text("位置"), this);
    m_anchor = new QComboBox(this);
    m_anchor->setAccessibleName(anchorLabel->text());
    for (const WatermarkAnchor a : EnumCases<WatermarkAnchor>::all)
        m_anchor->addItem(WatermarkAnchors::title(a), rawValue(a));
    // activated comes from the user's choice alone, so setCurrentIndex() in refresh() does not
    // report a change. The index fits the array because the items were added from it in the same
    // order.
    connect(m_anchor, &QComboBox::activated, this, [this](int index) {
        m_layer.anchor = EnumCases<WatermarkAnchor>::all[size_t(index)];
        m_onChange(m_layer);
    });
    anchorRow->addWidget(anchorLabel);
    anchorRow->addWidget(m_anchor, 1);
    column->addLayout(anchorRow);

    addSlider(column, TEXT_NOOP("大小"), &WatermarkLayer::sizePercent, 1, 100);
    addSlider(column, TEXT_NOOP("透明度"), &WatermarkLayer::opacity, 0, 100);
    addSlider(column, TEXT_NOOP("水平边距"), &WatermarkLayer::offsetXPercent, 0, 50);
    addSlider(column, TEXT_NOOP("垂直边距"), &WatermarkLayer::offsetYPercent, 0, 50);
    refresh();
}

void WatermarkLayerRow::addSlider(QVBoxLayout* layout, const char* label, double WatermarkLayer::*field, int min,
                                  int max)
{
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(Localization::text(label), this);
    name->setMinimumWidth(60); // the sliders line up
    auto* slider = new QSlider(Qt::Horizontal, this);
    // Set before valueChanged is connected: with a minimum of 1 the range starts at 100, which
    // moves the new slider from 0 to 100 and would otherwise write 1% into the layer and report it
    // as an edit.
    slider->setRange(min * kSteps, max * kSteps);
    // An arrow moves one percent as shown, a page ten.
    slider->setSingleStep(kSteps);
    slider->setPageStep(kSteps * 10);
    slider->setAccessibleName(name->text());
    SliderAccessible::setReader(slider, [](int position) {
        const double percent = double(position) / kSteps;
        return SliderAccessible::Reading{std::trunc(percent), BatchPlanner::percentText(percent)};
    });
    auto* value = new QLabel(this);
    value->setFont(TextStyle::monospaced(TextStyle::Style::body, font()));
    value->setFixedWidth(44);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The member pointer tells this one handler which field to write: position 1250 stores 12.5.
    connect(slider, &QSlider::valueChanged, this, [this, field, value](int v) {
        m_layer.*field = double(v) / kSteps;
        value->setText(BatchPlanner::percentText(m_layer.*field));
        m_onChange(m_layer);
    });
    row->addWidget(name);
    row->addWidget(slider, 1);
    row->addWidget(value);
    layout->addLayout(row);
    m_sliders.append({slider, value, field});
}

void WatermarkLayerRow::setLayer(const WatermarkLayer& layer)
{
    // Compared before m_layer is overwritten. Clearing the thumbnail is what makes refresh() load
    // again; with the same path the picture stays.
    const bool fileChanged = layer.imagePath != m_layer.imagePath;
    m_layer = layer;
    if (fileChanged)
        m_thumbnail->clear();
    refresh();
}

void WatermarkLayerRow::refresh()
{
    // An empty label means no load has begun for this path. The placeholder set here fills it, so
    // later calls do not start a second one, and after a failed decode it stays until the path
    // changes.
    if (m_thumbnail->pixmap().isNull()) {
        const qreal ratio = devicePixelRatioF();
        m_thumbnail->setPixmap(Symbols::icon(QStringLiteral("photo"), LumvexTheme::Token::textSecondary)
                                   .pixmap(QSize(24, 24), ratio));
        const QString path = m_layer.imagePath;
        Async::run(
            this, [path, ratio] { return thumbnailOf(path, ratio); },
            [this, path, ratio](const QImage& image) {
                // A slow result for an earlier file must not replace the thumbnail of the current
                // one.
                if (image.isNull() || path != m_layer.imagePath)
                    return;
                QPixmap logo = QPixmap::fromImage(image);
                // Without the ratio, 48 pixels decoded for a 1.5 screen would be laid out as 48
                // units instead of 32.
                logo.setDevicePixelRatio(ratio);
                m_thumbnail->setPixmap(logo);
            });
    }
    const QString name = QFileInfo(m_layer.imagePath).fileName();
    m_name->setText(fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(40, m_name->width())));
    m_name->setToolTip(name);
    const auto anchorIndex = int(std::find(EnumCases<WatermarkAnchor>::all.begin(), EnumCases<WatermarkAnchor>::all.end(),
                                           m_layer.anchor)
                                 - EnumCases<WatermarkAnchor>::all.begin());
    if (m_anchor->currentIndex() != anchorIndex) {
        const QSignalBlocker block(m_anchor);
        m_anchor->setCurrentIndex(anchorIndex);
    }
    for (const SliderRow& row : m_sliders) {
        const double v = m_layer.*(row.field);
        // Rounding NaN or infinity to an integer has no defined result, so such a value puts the
        // slider at its minimum.
        const int position = std::isfinite(v) ? int(std::lround(v * kSteps)) : row.slider->minimum();
        if (row.slider->value() != position) {
            // Unblocked, valueChanged would write the rounded position back and call m_onChange
            // for a change that came from outside: 12.346 goes to position 1235 and would return
            // as 12.35.
            const QSignalBlocker block(row.slider);
            row.slider->setValue(position);
        }
        row.value->setText(BatchPlanner::percentText(v));
    }
}
