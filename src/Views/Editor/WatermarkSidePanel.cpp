/*
 * Shows a watermark model's layers as a list and the one selected layer's properties as editable
 * rows, and sends edits back through the model by layer id. The model's signals drive the
 * refreshing: a layer change runs syncList() and then syncRows(), a selection change runs
 * syncSelectionToList() and then syncRows(), and a logo change touches the list alone. Property
 * controls are rebuilt only when the selected layer or its kind changes; otherwise syncRows() puts
 * the stored values into the controls already there. Two flags stop echoes: m_syncing between the
 * list's selection and the model's, m_setting between a slider and its edit callback.
 */
#include "Views/Editor/WatermarkSidePanel.h"

#include "Editing/FontResolver.h"

#include "App/Editor/SliderScale.h"
#include "App/Editor/WatermarkEditorModel.h"
#include "Models/WatermarkColor.h"
#include "Utilities/Localization.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Editor/EditorDivider.h"
#include "Views/Common/FocusOrder.h"

#include <QAbstractListModel>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIconSide = 28;
constexpr int kListMaxHeight = 160;

// The whole number of a value with its fraction dropped, then the unit.
QString wholeText(double value, const QString& unit)
{
    // Truncation goes toward zero, so 49.9 reads "49". NaN and the infinities read as 0, and the
    // clamp keeps the cast to long long within its range, since casting a double outside it is
    // undefined.
    const double whole = std::isfinite(value) ? std::trunc(value) : 0;
    return QString::number(static_cast<long long>(std::clamp(whole, -1e15, 1e15))) + unit;
}

void setSecondary(QLabel* label)
{
    // The theme colour is resolved now and stored in the label's palette, so the label does not
    // follow a later theme change by itself; restyle() has to run this again.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, label));
    label->setPalette(p);
}

} // namespace

// The layers as list rows: the text symbol or the logo's preview, and the
// layer's name elided in the middle.
class WatermarkLayerListModel : public QAbstractListModel {
public:
    WatermarkLayerListModel(WatermarkEditorModel& model, QWidget* owner)
        : QAbstractListModel(owner), m_model(model), m_owner(owner)
    {
        // The rows are taken here without a reset, as no view can be attached yet.
        m_ids = ids();
    }

    // A valid parent is itself a row, and the rows of a flat list have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_ids.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_ids.size())
            return {};
        // m_ids is a snapshot and can lag behind the model until sync() runs, so a row whose layer
        // is no longer found gives an empty value.
        const WatermarkLayer* layer = m_model.layer(m_ids[index.row()]);
        if (!layer)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return layer->displayName();
        case Qt::DecorationRole: {
            if (layer->kind == WatermarkLayerKind::text)
                return Symbols::icon(QStringLiteral("textformat"));
            // A null image leaves the row without an icon. When logosChanged arrives, sync()
            // reports the rows as changed and the view asks again.
            const QImage logo = m_model.logoImage(layer->imagePath);
            if (logo.isNull())
                return {};
            // Filling the square, as the row shows it; the ratio is not kept.
            const qreal dpr = m_owner ? m_owner->devicePixelRatioF() : 1.0;
            // Scaled in device pixels and then tagged with the ratio: at a ratio of 2 the picture
            // is 56 pixels square and still draws as 28.
            QPixmap icon = QPixmap::fromImage(logo.scaled(QSize(kIconSide, kIconSide) * dpr, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
            icon.setDevicePixelRatio(dpr);
            return icon;
        }
        default: return {};
        }
    }

    const QList<QUuid>& rowIds() const { return m_ids; }

    // Same ids in the same order: the rows change in place; else a reset.
    void sync()
    {
        // Reporting a change in place keeps the view's selection and scroll position, which a
        // reset would drop; an edit to a layer's text takes this path. An added, removed or
        // reordered layer resets the rows, and the panel's modelReset handler then selects them
        // again.
        const QList<QUuid> now = ids();
        if (now == m_ids) {
            if (!m_ids.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
            return;
        }
        // The ids may change only between these two calls. The reset clears the view's selection
        // without a selectionChanged signal, so the editor model's own selection is not wiped
        // through syncSelectionFromList().
        beginResetModel();
        m_ids = now;
        endResetModel();
    }

private:
    QList<QUuid> ids() const
    {
        QList<QUuid> out;
        for (const WatermarkLayer& l : m_model.layers())
            out << l.id;
        return out;
    }

    WatermarkEditorModel& m_model;
    QWidget* m_owner;
    // The order the view has been told about; it changes only in the constructor and inside a
    // reset.
    QList<QUuid> m_ids;
};

// A titled slider over a range of doubles with the value as a whole number
// and its unit; the text shows the stored value even outside the range.
class WatermarkSliderRow : public QWidget {
public:
    WatermarkSliderRow(const QString& title, double minimum, double maximum, QString unit, QWidget* parent,
                       std::function<void(double)> edited)
        : QWidget(parent), m_scale{minimum, maximum}, m_unit(std::move(unit)), m_edited(std::move(edited))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        m_title = new QLabel(title, this);
        m_value = new QLabel(this);
        top->addWidget(m_title);
        top->addStretch(1);
        top->addWidget(m_value);
        column->addLayout(top);
        m_slider = new QSlider(Qt::Horizontal, this);
        // The slider works in whole positions from 0 to SliderScale::steps whatever the range is;
        // m_scale converts between a position and the double.
        m_slider->setRange(0, SliderScale::steps);
        // One arrow moves the whole number shown by one at least.
        const int whole = int(std::ceil(SliderScale::steps / std::max(1.0, maximum - minimum)));
        // For a range of 0 to 100 this is a hundredth of the steps, rounded up. The floor of 1.0
        // in the divisor prevents a division by zero for an empty range and a step longer than the
        // slider for one narrower than 1.
        m_slider->setSingleStep(whole);
        m_slider->setPageStep(whole * 10);
        m_slider->setAccessibleName(title);
        // A reader gets the same truncated number and unit as the label shows, not the raw slider
        // position.
        SliderAccessible::setReader(m_slider, [this](int position) {
            const double value = m_scale.fromSlider(position);
            return SliderAccessible::Reading{std::isfinite(value) ? std::trunc(value) : 0.0, wholeText(value, m_unit)};
        });
        column->addWidget(m_slider);
        // The accessible name is also the key by which rowTitles() and row() identify a row, so
        // every property row must have one.
        setAccessibleName(title);
        QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
            // show() moves the slider too. Without this check a value just read from the model
            // would come back as an edit, forced onto a slider position and into the slider's
            // range.
            if (m_setting)
                return;
            const double v = m_scale.fromSlider(position);
            m_value->setText(wholeText(v, m_unit));
            if (m_edited)
                m_edited(v);
        });
        restyle();
    }

    // Displays a stored value without reporting an edit. The text is made from the value itself,
    // while QSlider holds the handle within its range: 120 on a scale ending at 100 reads 120 with
    // the handle at the end. The name hides QWidget::show() for callers that hold this type.
    void show(double value)
    {
        m_value->setText(wholeText(value, m_unit));
        // valueChanged is emitted inside setValue(), so the flag needs to be up only around that
        // call.
        m_setting = true;
        m_slider->setValue(m_scale.toSlider(value));
        m_setting = false;
    }
    QSlider* slider() const { return m_slider; }
    QString valueText() const { return m_value->text(); }
    void restyle() { setSecondary(m_value); }

private:
    SliderScale m_scale;
    QString m_unit;
    // May be empty; it is tested before each call.
    std::function<void(double)> m_edited;
    QLabel* m_title = nullptr;
    QLabel* m_value = nullptr;
    QSlider* m_slider = nullptr;
    bool m_setting = false;
};

// Builds the fixed frame once; the property rows inside m_rows come and go in buildRows(). The
// model is kept by reference, so it has to live as long as the panel does.
WatermarkSidePanel::WatermarkSidePanel(WatermarkEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(columnWidth);
    // A short window scrolls the column rather than squeezing its rows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // No Tab stop of its own, where nothing would show it: Tab goes to the
    // controls inside, which the area scrolls into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which gives the wrapped hint a width to wrap at; with
    // the horizontal bar off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    QWidget* self = body;

    m_title = new QLabel(Localization::text("水印图层"), self);
    m_title->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    column->addWidget(m_title);

    m_emptyHint = new QLabel(
        Localization::text("还没有添加内容，点击右上角“添加文字”或“添加图片…”。图片建议使用透明背景的 PNG。"), self);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    column->addWidget(m_emptyHint);

    m_listModel = new WatermarkLayerListModel(m_model, this);
    m_list = new QListView(self);
    m_list->setModel(m_listModel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(kIconSide, kIconSide));
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setUniformItemSizes(true);
    m_list->setMaximumHeight(kListMaxHeight);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(Localization::text("水印图层"));
    column->addWidget(m_list);
    // This selection model was created by setModel() above. Another setModel() would install a new
    // one and leave this connection on the old.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WatermarkSidePanel::syncSelectionFromList);
    // A reset replaces the selection model's rows: select again from the model.
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &WatermarkSidePanel::syncSelectionToList);

    m_divider = new EditorDivider(Qt::Horizontal, self);
    column->addWidget(m_divider);
    m_rows = new QWidget(self);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(12);
    column->addWidget(m_rows);

    m_buttons = new QWidget(self);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_duplicate = new QPushButton(Localization::text("复制图层"), m_buttons);
    m_delete = new QPushButton(Localization::text("删除图层"), m_buttons);
    m_duplicate->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    buttons->addWidget(m_duplicate);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    column->addWidget(m_buttons);
    connect(m_duplicate, &QPushButton::clicked, this, [this] { m_model.duplicateSelection(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteSelection(); });

    column->addStretch(1);
    // Below the scrolling part, whole at any height: a wrapped label at the
    // foot of a scroll area had its last line cut.
    m_usage = new QLabel(QStringList{Localization::text("拖动移动位置；拖右下角圆点缩放，拖顶部圆点旋转。"),
                                     Localization::text("可在空白处拖动框选多个图层，或 Ctrl/Shift 点选；Ctrl+C/Ctrl+V 复制粘贴，Delete 删除。")}
                             .join(QLatin1Char('\n')),
                         this);
    m_usage->setWordWrap(true);
    m_usage->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_usage->setContentsMargins(12, 8, 12, 12);
    outer->addWidget(m_usage);

    // Shared by each picker that buildRows() makes. The panel owns it, so the entries outlive a
    // picker that is thrown away.
    m_fonts = new QStandardItemModel(this);

    // If the list has to reset, its modelReset handler restores the list's selection before
    // syncRows() runs.
    connect(&m_model, &WatermarkEditorModel::layersChanged, this, [this] {
        syncList();
        syncRows();
    });
    connect(&m_model, &WatermarkEditorModel::selectionChanged, this, [this] {
        syncSelectionToList();
        syncRows();
    });
    // A logo's picture appears only in the list's icons, so the property rows are left alone.
    connect(&m_model, &WatermarkEditorModel::logosChanged, this, [this] { m_listModel->sync(); });
    // The signals report later changes only, so the layers already in the model are brought in
    // here.
    restyle();
    syncList();
    syncRows();
}

WatermarkSidePanel::~WatermarkSidePanel() = default;

void WatermarkSidePanel::setFonts(const QList<QPair<QString, QString>>& fonts)
{
    m_fonts->clear();
    for (const auto& [name, displayName] : fonts) {
        auto* item = new QStandardItem(displayName);
        // The visible text is the display name; the name stored in a layer travels in UserRole,
        // where syncRows() looks it up and the picker's handler reads it.
        item->setData(name, Qt::UserRole);
        m_fonts->appendRow(item);
    }
    // Clearing the shared model made an existing picker lose its current entry, so it is looked up
    // again.
    syncRows();
}

void WatermarkSidePanel::syncList()
{
    m_listModel->sync();
    const bool empty = m_model.layers().isEmpty();
    m_emptyHint->setVisible(empty);
    m_list->setVisible(!empty);
}

void WatermarkSidePanel::syncSelectionToList()
{
    if (m_syncing)
        return;
    // Selecting in the list emits selectionChanged, which would send this selection straight back
    // to the model through syncSelectionFromList().
    m_syncing = true;
    QItemSelection selection;
    const QList<QUuid>& ids = m_listModel->rowIds();
    for (int row = 0; row < ids.size(); ++row) {
        if (m_model.selection().contains(ids[row])) {
            const QModelIndex index = m_listModel->index(row);
            selection.select(index, index);
        }
    }
    // One call replaces the whole selection, so the list reports one change and not one for each
    // row; an empty selection clears it.
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void WatermarkSidePanel::syncSelectionFromList()
{
    if (m_syncing)
        return;
    // A selectionChanged emitted by the model during setSelection() finds the flag up: the list
    // stays as the user left it, while syncRows() still runs for the new selection.
    m_syncing = true;
    QSet<QUuid> ids;
    const QList<QUuid>& rows = m_listModel->rowIds();
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        if (index.row() < rows.size())
            ids.insert(rows[index.row()]);
    }
    m_model.setSelection(ids);
    m_syncing = false;
}

QStringList WatermarkSidePanel::rowTitles() const
{
    QStringList titles;
    // isHidden() reports only an explicit hide, so the titles can be read before the window has
    // been shown.
    if (m_rows->isHidden())
        return titles;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (QWidget* w = m_rowsLayout->itemAt(i)->widget())
            titles << w->accessibleName();
    }
    return titles;
}

// Returns null when no title matches. Rows already replaced may live on until the event loop
// deletes them, but they have left the layout and are not found here.
QWidget* WatermarkSidePanel::row(const QString& title) const
{
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget* w = m_rowsLayout->itemAt(i)->widget();
        if (w && w->accessibleName() == title)
            return w;
    }
    return nullptr;
}

void WatermarkSidePanel::syncRows()
{
    // Duplicate and delete work on any selection, so they depend on it being non-empty and not on
    // there being a single layer.
    m_buttons->setVisible(!m_model.selection().isEmpty());
    const std::optional<qsizetype> index = m_model.selectedIndex();
    const WatermarkLayer* layer = index ? &m_model.layers()[*index] : nullptr;
    m_divider->setVisible(layer);
    m_rows->setVisible(layer);
    if (!layer) {
        // An already empty area has a null m_rowsFor and needs no rebuilding.
        if (!m_rowsFor.isNull())
            buildRows({}, false);
        return;
    }
    const bool text = layer->kind == WatermarkLayerKind::text;
    // A rebuild throws away the focused control with its cursor, so it must not happen for a
    // layersChanged that follows a keystroke or a slider step on the same layer.
    if (m_rowsFor != layer->id || m_rowsForText != text)
        buildRows(layer->id, text);

    // Show the stored values; a field being typed in keeps its text.
    if (m_textField && m_textField->text() != layer->text)
        m_textField->setText(layer->text);
    // findData() gives -1 for a font that is not among the entries; the picker then has no current
    // entry and shows the layer's font name as its placeholder.
    if (m_fontPicker) {
        // The other platform's default face shows as the one standing in for it.
        const int at = m_fontPicker->findData(FontResolver::installedName(layer->fontName), Qt::UserRole);
        m_fontPicker->setPlaceholderText(layer->fontName);
        if (m_fontPicker->currentIndex() != at) {
            const QSignalBlocker block(m_fontPicker);
            m_fontPicker->setCurrentIndex(at);
        }
    }
    if (m_colorWell) {
        QPixmap swatch(QSize(28, 16) * devicePixelRatioF());
        swatch.setDevicePixelRatio(devicePixelRatioF());
        swatch.fill(Qt::transparent);
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, this), 1));
        p.setBrush(WatermarkColor::fromHex(layer->colorHex));
        // The outline is one unit wide and centred on the rectangle's edge: starting at 0.5 and
        // measuring 27 by 15, it covers exactly 0 to 28 and 0 to 16, so no side is cut.
        p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        m_colorWell->setIcon(QIcon(swatch));
    }
    // The order must match the one in which buildRows() fills m_sliders: size, opacity, rotation.
    const double values[] = {layer->sizePercent, layer->opacity, layer->rotation};
    for (int i = 0; i < m_sliders.size() && i < 3; ++i) {
        if (m_sliders[i])
            m_sliders[i]->show(values[i]);
    }
}

// Replaces all property rows; a null id only clears them. It creates the controls without their
// values, which syncRows() fills in afterwards.
void WatermarkSidePanel::buildRows(const QUuid& id, bool text)
{
    // takeAt() hands over the layout item, which is deleted here; the widget in it belongs to
    // m_rows and is removed separately.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of sight at once; deleted once the event that asked returns.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old controls still exist until their deferred deletion, so the QPointers would not be
    // null by themselves yet and syncRows() would write into hidden widgets.
    m_sliders.clear();
    m_textField = nullptr;
    m_fontPicker = nullptr;
    m_colorWell = nullptr;
    m_rowsFor = id;
    m_rowsForText = text;
    if (id.isNull())
        return;
    // The id is captured by value, so a control keeps writing to the layer it was built for even
    // if the selection has moved on. The handlers' inner lambdas hold references to their
    // arguments, which relies on updateLayer() running the change before it returns.
    auto edit = [this, id](std::function<void(WatermarkLayer&)> change) { m_model.updateLayer(id, change); };

    if (text) {
        auto* field = new QLineEdit(m_rows);
        field->setPlaceholderText(Localization::text("文字内容"));
        field->setAccessibleName(Localization::text("文字内容"));
        field->setClearButtonEnabled(false);
        // textEdited comes from typing only, so the setText() in syncRows() does not loop back as
        // an edit.
        connect(field, &QLineEdit::textEdited, this,
                [edit](const QString& value) { edit([&](WatermarkLayer& l) { l.text = value; }); });
        m_rowsLayout->addWidget(field);
        m_textField = field;

        auto* fontRow = new QWidget(m_rows);
        fontRow->setAccessibleName(Localization::text("字体"));
        auto* fontLayout = new QHBoxLayout(fontRow);
        fontLayout->setContentsMargins(0, 0, 0, 0);
        fontLayout->addWidget(new QLabel(Localization::text("字体"), fontRow));
        auto* picker = new QComboBox(fontRow);
        picker->setModel(m_fonts);
        picker->setAccessibleName(Localization::text("字体"));
        // Sizing by a minimum of eight characters keeps a long font name from widening the picker
        // beyond the fixed column; the stretch gives it the width that is left.
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(8);
        fontLayout->addWidget(picker, 1);
        // activated comes from the user's choice only, not from setCurrentIndex(). An entry
        // without a name in UserRole changes nothing.
        connect(picker, &QComboBox::activated, this, [this, picker, edit](int row) {
            const QString name = picker->itemData(row, Qt::UserRole).toString();
            if (!name.isEmpty())
                edit([&](WatermarkLayer& l) { l.fontName = name; });
        });
        m_rowsLayout->addWidget(fontRow);
        m_fontPicker = picker;

        auto* colorRow = new QWidget(m_rows);
        colorRow->setAccessibleName(Localization::text("颜色"));
        auto* colorLayout = new QHBoxLayout(colorRow);
        colorLayout->setContentsMargins(0, 0, 0, 0);
        colorLayout->addWidget(new QLabel(Localization::text("颜色"), colorRow));
        colorLayout->addStretch(1);
        auto* well = new QToolButton(colorRow);
        well->setAccessibleName(Localization::text("颜色"));
        well->setIconSize(QSize(28, 16));
        connect(well, &QToolButton::clicked, this, &WatermarkSidePanel::pickColor);
        colorLayout->addWidget(well);
        m_rowsLayout->addWidget(colorRow);
        m_colorWell = well;
    }
    // The same sizePercent has another title and range by kind: 1 to 50 for text, 2 to 100 for a
    // logo.
    auto* size = new WatermarkSliderRow(text ? Localization::text("字号") : Localization::text("大小"), text ? 1 : 2,
                                        text ? 50 : 100, QStringLiteral("%"), m_rows,
                                        [edit](double v) { edit([&](WatermarkLayer& l) { l.sizePercent = v; }); });
    auto* opacity = new WatermarkSliderRow(Localization::text("透明度"), 0, 100, QStringLiteral("%"), m_rows,
                                           [edit](double v) { edit([&](WatermarkLayer& l) { l.opacity = v; }); });
    auto* rotation = new WatermarkSliderRow(Localization::text("旋转"), 0, 360, QStringLiteral("°"), m_rows,
                                            [edit](double v) { edit([&](WatermarkLayer& l) { l.rotation = v; }); });
    for (WatermarkSliderRow* row : {size, opacity, rotation}) {
        m_rowsLayout->addWidget(row);
        m_sliders << row;
    }
    // Made after the window's buttons: back before Cancel and Save.
    FocusOrder::followLayouts(this);
}

void WatermarkSidePanel::pickColor()
{
    // The dialog runs its own event loop, during which the selection, and with it m_rowsFor, can
    // change. The id is therefore copied first, and the layer pointer is not used once the dialog
    // has returned.
    const QUuid id = m_rowsFor;
    const WatermarkLayer* layer = m_model.layer(id);
    if (!layer)
        return;
    const QColor picked = QColorDialog::getColor(WatermarkColor::fromHex(layer->colorHex), window(),
                                                 Localization::text("颜色"), QColorDialog::DontUseNativeDialog);
    // A cancelled dialog returns an invalid colour.
    if (!picked.isValid())
        return;
    // The layer may have gone while the dialog was open: the edit names it by id.
    m_model.updateLayer(id, [&](WatermarkLayer& l) { l.colorHex = WatermarkColor::toHex(picked); });
}

void WatermarkSidePanel::restyle()
{
    setSecondary(m_emptyHint);
    setSecondary(m_usage);
    for (const QPointer<WatermarkSliderRow>& row : std::as_const(m_sliders)) {
        if (row)
            row->restyle();
    }
}

void WatermarkSidePanel::changeEvent(QEvent* event)
{
    // A palette change can arrive while the constructor is still building. m_usage is made after
    // m_emptyHint, so once it is set both labels exist. restyle() changes the palettes of child
    // labels, not the panel's own, so it does not trigger itself.
    if (event->type() == QEvent::PaletteChange && m_usage)
        restyle();
    QWidget::changeEvent(event);
}
