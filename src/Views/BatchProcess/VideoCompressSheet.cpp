/*
 * Builds a dialog that takes a list of videos through choosing settings, a run with live progress,
 * and a summary. The VideoCompressModel holds phase, settings and items; the widgets write to it
 * through setSettings, start and cancel, and its signals lead back to showPhase, updateConfigure
 * and updateRunning. ItemsModel offers the items as list rows, and the two delegates paint them,
 * fetching each status by row from ItemsModel instead of through a role. The sheet steps the
 * spinner timer and the file rows read it. Label colours come from restyle, which has to run after
 * the labels exist.
 */
#include "Views/BatchProcess/VideoCompressSheet.h"

#include "Models/VideoCompressModel.h"
#include "App/Theme/TextContrast.h"
#include "Services/VideoCompressor.h"
#include "Utilities/Localization.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/FormWheelGuard.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

using LumvexTheme::Token;
using Kind = VideoCompressor::ItemStatus::Kind;

namespace {

// A token's colour as text on `widget`'s ground (`ground` of its palette): a
// warning's orange or a success's green moved toward the text colour until
// it reads.
QColor readableText(LumvexTheme::Token token, const QWidget* widget, QPalette::ColorRole ground = QPalette::Window)
{
    return TextContrast::textFor(ThemeColor::color(token, widget), widget->palette().color(ground),
                                 ThemeColor::color(LumvexTheme::Token::textPrimary, widget));
}

// Sizes are in device-independent pixels. The form and both lists have fixed heights, so the
// sheet's height depends on which phase's widgets are visible and not on how many videos there
// are.
constexpr int kCompressSheetWidth = 560;
constexpr int kCompressFormHeight = 196;
constexpr int kFileListHeight = 180;
constexpr int kFailureListHeight = 140;
constexpr int kIconFrame = 16;
constexpr int kRowSpacing = 8;
// Dynamic property holding a Token as an int. symbolLabel writes it and restyle looks for it, so a
// label made long after the constructor still gets its colour without being kept in a member list.
const char* const kTintProperty = "lumvexTint";

// Formats with the value alone when text is null, otherwise with text first and value second, so
// the key's placeholders must match. A doubled percent sign still in the result becomes a single
// one: "%@  %lld%%" with "a.mp4" and 42 ends as "a.mp4  42%".
QString percentText(const char* key, qlonglong value, const QString& text = QString())
{
    QString out = text.isNull() ? Localization::format(key, value) : Localization::format(key, text, value);
    return out.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QFrame* sheetDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

// The items of the model as list rows; one row changes per report.
class ItemsModel : public QAbstractListModel {
public:
    enum Role { statusRole = Qt::UserRole + 1 };

    // The failure rows are collected once, here, and not followed afterwards, so a failuresOnly
    // model must be made after the run has ended. With items 1 and 4 failed, m_rows is {1, 4} and
    // row 1 stands for item 4. The model is kept by reference and must outlive the use of this
    // object.
    ItemsModel(VideoCompressModel& model, bool failuresOnly, QObject* parent)
        : QAbstractListModel(parent), m_model(model), m_failuresOnly(failuresOnly)
    {
        if (failuresOnly) {
            for (int i = 0; i < model.items().size(); ++i) {
                if (model.items()[i].status.kind == Kind::failed)
                    m_rows << i;
            }
        } else {
            // Without the failure filter a row number equals the item's index, so the reported
            // index needs no mapping. Passing this as context ends the connection when the list
            // model is destroyed.
            connect(&model, &VideoCompressModel::itemChanged, this, [this](int i) {
                const QModelIndex at = index(i);
                Q_EMIT dataChanged(at, at);
            });
        }
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list: rows exist only under the invalid root index, and a row has no children of
        // its own.
        if (parent.isValid())
            return 0;
        return m_failuresOnly ? int(m_rows.size()) : int(m_model.items().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Guards the lookup below, which indexes the item list directly.
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        const auto& item = m_model.items()[m_failuresOnly ? m_rows[index.row()] : index.row()];
        const QString name = QFileInfo(item.path).fileName();
        switch (role) {
        case Qt::DisplayRole: return name;
        case Qt::EditRole: return item.status.message;
        // The failure list's tip is the reason; the file list's the place.
        case Qt::ToolTipRole: return m_failuresOnly ? item.status.message : item.path;
        // A screen reader hears each row's state (or reason) with its name.
        case Qt::AccessibleTextRole: {
            if (m_failuresOnly)
                return Localization::format("%@：%@", name, item.status.message);
            const VideoCompressor::StatusText text = VideoCompressor::statusText(item.status);
            // Status text and warning are joined without a separator, in the same order in which
            // FileRowDelegate draws them side by side.
            return Localization::format("%@，%@", name, text.text + text.warning);
        }
        case statusRole: return QVariant::fromValue(index.row());
        default: return {};
        }
    }

    // Takes a list row, not an item index, and maps it through m_rows for the failure list. There
    // is no range check, so the row must be one that rowCount covers; the delegates pass rows that
    // the view gave them.
    const VideoCompressor::ItemStatus& status(int row) const
    {
        return m_model.items()[m_failuresOnly ? m_rows[row] : row].status;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // A failure opens as selectable text.
        const Qt::ItemFlags f = QAbstractListModel::flags(index);
        // The editable flag is what lets the view open FailureDelegate's editor on a double click
        // or the edit key. It does not make the data writable, since setData refuses and the
        // delegate's setModelData does nothing.
        return m_failuresOnly ? f | Qt::ItemIsEditable : f;
    }
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

private:
    VideoCompressModel& m_model;
    bool m_failuresOnly;
    // Item indexes of the failed videos in list order; stays empty when the model shows every
    // item.
    QList<int> m_rows;
};

// Icon, name shortened in the middle, and the status text at the right.
class FileRowDelegate : public QStyledItemDelegate {
public:
    // The spinner may be null, in which case the running arc stands still. The view becomes the
    // delegate's parent and so deletes it.
    FileRowDelegate(const ItemsModel& items, const QTimer* spinner, QWidget* view)
        : QStyledItemDelegate(view), m_items(items), m_spinner(spinner), m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // At least 22 high, more for a large font: a font height of 13 gives 21 and is raised to
        // 22, while 17 gives 25. The height depends on the font alone, which the list's uniform
        // item sizes rely on.
        return {option.rect.width(), std::max(22, QFontMetrics(option.font).height() + 8)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With text, icon and focus frame removed, the style paints just the row's background and
        // state; the content is then drawn by hand on top of it.
        opt.text.clear();
        opt.icon = QIcon();
        opt.state &= ~QStyle::State_HasFocus;
        m_view->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_view);

        const auto& status = m_items.status(index.row());
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        // The added 1 makes up for QRect::center rounding down. In a row of height 22 starting at
        // 0, the centre is 10 and the icon's top is 10 - 8 + 1 = 3, leaving 3 pixels above and 3
        // below the 16 pixel frame.
        const QRect iconRect(r.left(), r.center().y() - kIconFrame / 2 + 1, kIconFrame, kIconFrame);
        paintIcon(painter, iconRect.adjusted(1, 1, -1, -1), status);

        const VideoCompressor::StatusText text = VideoCompressor::statusText(status);
        const QFont digits = TextStyle::monospaced(TextStyle::Style::caption, option.font);
        const QFontMetrics cm(digits);
        const int warningWidth = text.warning.isEmpty() ? 0 : cm.horizontalAdvance(text.warning);
        // Text and warning are measured with the same font they are drawn in and treated as one
        // block, which is then set against the right edge. The name gets whatever width is left
        // over.
        const int statusWidth = cm.horizontalAdvance(text.text) + warningWidth;
        const QRect statusRect(r.right() - statusWidth, r.top(), statusWidth + 1, r.height());
        painter->save();
        painter->setFont(digits);
        painter->setPen(ThemeColor::color(Token::textSecondary, m_view));
        painter->drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter, text.text);
        if (warningWidth) {
            painter->setPen(readableText(Token::systemOrange, m_view, QPalette::Base));
            // Moves the left edge past the plain text. With 40 pixels of text and 30 of warning,
            // statusWidth is 70 and the warning starts 70 - 30 = 40 pixels in.
            painter->drawText(statusRect.adjusted(statusWidth - warningWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              text.warning);
        }
        painter->restore();

        const int nameLeft = iconRect.right() + 1 + kRowSpacing;
        // In a row 560 wide starting at 0, the icon ends at 23 and the name starts at 32. A status
        // 100 wide begins at 451, so the name gets 451 - 8 - 32 = 411 pixels. The lower bound of 0
        // covers a status so wide that nothing is left.
        const int nameWidth = std::max(0, statusRect.left() - kRowSpacing - nameLeft);
        const QString name = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, nameWidth);
        // The name is drawn after the restore above, so it uses the painter's own font again and
        // not the caption font of the status, and matches the metrics it was shortened with.
        painter->save();
        painter->setPen(ThemeColor::color(Token::textPrimary, m_view));
        painter->drawText(QRect(nameLeft, r.top(), nameWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

private:
    // Draws a symbol for each settled or waiting state, and an arc by hand for the running one,
    // because that one has to turn with the timer. The rect is the icon frame less one pixel on
    // each side, so 14 by 14.
    void paintIcon(QPainter* painter, const QRect& rect, const VideoCompressor::ItemStatus& status) const
    {
        const auto symbol = [&](const char* name, Token tint) {
            Symbols::icon(QString::fromLatin1(name), tint).paint(painter, rect);
        };
        switch (status.kind) {
        case Kind::pending: symbol("circle", Token::textSecondary); break;
        case Kind::done: symbol("checkmark.circle.fill", Token::systemGreen); break;
        case Kind::failed: symbol("xmark.circle.fill", Token::systemRed); break;
        case Kind::unsupported: symbol("nosign", Token::systemOrange); break;
        case Kind::cancelled: symbol("minus.circle", Token::textSecondary); break;
        case Kind::running: {
            // A small spinning arc: indeterminate.
            const int step = m_spinner ? int(m_spinner->property("step").toInt()) : 0;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(ThemeColor::color(Token::textSecondary, m_view), 1.6);
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            // QPainter counts angles in sixteenths of a degree, counter-clockwise when positive.
            // The negative start turns the three-quarter arc clockwise by 30 degrees per step, so
            // 12 steps make a full turn, about 1.1 seconds at the timer's 90 ms.
            painter->drawArc(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), -step * 30 * 16, 270 * 16);
            painter->restore();
            break;
        }
        }
    }

    const ItemsModel& m_items;
    const QTimer* m_spinner;
    QWidget* m_view;
};

// Failed files: the name, and below it the whole message in red, wrapped
// over as many lines as it needs. Ctrl+C copies the selected messages; a
// double click or F2 opens one as selectable text.
class FailureDelegate : public QStyledItemDelegate {
public:
    FailureDelegate(const ItemsModel& items, QWidget* view) : QStyledItemDelegate(view), m_items(items), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 2 * 8 matches the side insets used in paint. The further 24 measures the message
        // narrower than a full-width row paints it, so a row that loses a little width, to a
        // scroll bar for instance, still has enough height. A view 536 wide measures at 496; the
        // floor of 80 keeps the wrap width usable in a tiny view.
        const int width = std::max(80, m_view->width() - 2 * 8 - 24);
        // The 2 is the gap between name and message, and the 10 is the 5 pixel inset above and
        // below. Paint uses the same figures, so a change in one place must be made in the other,
        // or messages get cut off.
        return {option.rect.width(), QFontMetrics(option.font).height() + 2 + messageRect(option, index, width).height() + 10};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.state &= ~QStyle::State_HasFocus;
        m_view->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_view);
        const QRect r = option.rect.adjusted(8, 5, -8, -5);
        const int nameHeight = option.fontMetrics.height();
        painter->save();
        painter->setPen(ThemeColor::color(Token::textPrimary, m_view));
        painter->drawText(QRect(r.left(), r.top(), r.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, r.width()));
        painter->setFont(caption(option));
        painter->setPen(readableText(Token::systemRed, m_view, QPalette::Base));
        const QRect message = messageRect(option, index, r.width());
        // messageRect is relative to 0, 0, so it is moved below the name by the name's height and
        // the gap counted in sizeHint.
        painter->drawText(message.translated(r.left(), r.top() + nameHeight + 2), Qt::TextWrapAnywhere,
                          m_items.status(index.row()).message);
        painter->restore();
    }

    // The editor is only a viewer: read-only, filled by setEditorData, and never written back. It
    // exists so that part of a long message can be selected, which painted text does not allow.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* text = new QPlainTextEdit(parent);
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setFont(caption(QStyleOptionViewItem()));
        return text;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* text = static_cast<QPlainTextEdit*>(editor);
        // Reads the full message by row and selects all of it, so the text is already marked when
        // the editor opens.
        text->setPlainText(m_items.status(index.row()).message);
        text->setAccessibleName(index.data().toString());
        text->selectAll();
    }
    // Left empty on purpose of the override: the base class would hand the editor's content back
    // to the model when the editor closes.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    QFont caption(const QStyleOptionViewItem& option) const
    {
        return TextStyle::font(TextStyle::Style::caption, option.font.family().isEmpty() ? m_view->font() : option.font);
    }
    // Shared by sizeHint and paint so that both wrap by the same rule. The height of 100000 is
    // only a generous limit; the result is the box the text really fills. Breaking anywhere keeps
    // a long path or other unbroken run within the width.
    QRect messageRect(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const
    {
        return QFontMetrics(caption(option))
            .boundingRect(QRect(0, 0, width, 100000), Qt::TextWrapAnywhere, m_items.status(index.row()).message);
    }

    const ItemsModel& m_items;
    QWidget* m_view;
};

// Pairs a small symbol with a text label. The label only records its tint here and has no colour
// yet, so whoever calls this must run restyle afterwards, as showPhase does.
QWidget* symbolLabel(const char* symbol, Token tint, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel(box);
    icon->setPixmap(Symbols::icon(QString::fromLatin1(symbol), tint).pixmap(14, 14, QIcon::Normal));
    row->addWidget(icon);
    // The text in the symbol's colour.
    auto* label = new QLabel(text, box);
    label->setProperty(kTintProperty, int(tint));
    row->addWidget(label);
    return box;
}

// One video is compressed, not batch-compressed.
QString titleFor(qsizetype videos)
{
    return videos == 1 ? Localization::text("压缩视频") : Localization::text("批量压缩视频");
}

} // namespace

VideoCompressSheet::VideoCompressSheet(VideoCompressModel* model, Reveal reveal, QWidget* parent)
    : QDialog(parent), m_model(model), m_reveal(std::move(reveal))
{
    // The sheet takes ownership, so the model is deleted along with it and the references held by
    // the list models and delegates need no owner of their own.
    m_model->setParent(this);
    setWindowTitle(titleFor(m_model->items().size()));
    // Must exist before makeFileList, which hands this pointer to the row delegate.
    m_spinner = new QTimer(this);
    m_spinner->setInterval(90);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        // The step count lives as a property on the timer itself, where FileRowDelegate reads it
        // while painting. The list is repainted only while some item is current, since nothing
        // turns otherwise.
        m_spinner->setProperty("step", m_spinner->property("step").toInt() + 1);
        if (m_fileList && m_model->current())
            m_fileList->viewport()->update();
    });

    // Fixed width; the height follows the phase shown.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The dialog is held to its layout's size hint, so hiding one phase's widgets and showing
    // another's resizes it with no further call. The body's fixed width keeps the width steady
    // through these changes.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QWidget(this);
    body->setFixedWidth(kCompressSheetWidth);
    outer->addWidget(body);
    m_layout = new QVBoxLayout(body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(makeHeader());
    m_layout->addWidget(sheetDivider(this));

    m_configure = new QWidget(this);
    auto* configure = new QVBoxLayout(m_configure);
    configure->setContentsMargins(0, 0, 0, 0);
    configure->setSpacing(0);
    configure->addWidget(makeForm());
    configure->addWidget(sheetDivider(m_configure));
    m_layout->addWidget(m_configure);

    // The list serves the configure and the running phase.
    m_fileList = makeFileList(kFileListHeight);
    m_layout->addWidget(m_fileList);
    m_listDivider = sheetDivider(this);
    m_layout->addWidget(m_listDivider);

    auto* buttons = makeConfigureButtons();
    m_layout->addWidget(buttons);
    // showPhase finds this box by name and uses the result without a null check, so the two
    // strings must stay the same.
    buttons->setObjectName(QStringLiteral("configureButtons"));
    m_running = makeRunningView();
    m_layout->addWidget(m_running);
    m_finished = makeFinishedView();
    m_layout->addWidget(m_finished);

    connect(m_model, &VideoCompressModel::phaseChanged, this, &VideoCompressSheet::showPhase);
    connect(m_model, &VideoCompressModel::itemChanged, this, &VideoCompressSheet::updateRunning);
    // The signals report changes only, so the first state is set by hand. This comes after all the
    // parts are built, because restyle, showPhase and updateConfigure touch widgets from each of
    // them.
    restyle();
    showPhase();
    updateConfigure();
}

QWidget* VideoCompressSheet::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setPixmap(Symbols::icon(QStringLiteral("film.stack"), Token::accent).pixmap(18, 18));
    row->addWidget(icon);
    auto* title = new QLabel(titleFor(m_model->items().size()), header);
    title->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    row->addWidget(title);
    row->addStretch(1);
    m_countLabel = new QLabel(Localization::format("共 %lld 个视频", m_model->items().size()), header);
    // restyle walks this list through plain pointers, so a label put in it has to live as long as
    // the sheet. Being a descendant of the sheet ensures that here.
    m_secondaryLabels << m_countLabel;
    row->addWidget(m_countLabel);
    return header;
}

QWidget* VideoCompressSheet::makeForm()
{
    auto* form = new QWidget(this);
    form->setFixedHeight(kCompressFormHeight);
    FormWheelGuard::setForm(form);
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(20, 14, 20, 12);
    layout->setVerticalSpacing(10);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    // Each entry carries its raw value as item data: an integer for the resolution, a string for
    // the codec and a double for the bitrate. apply reads these types back and updateConfigure
    // searches for them, so the three places must agree.
    m_resolution = new QComboBox(form);
    for (const auto r : VideoCompressor::allResolutions)
        m_resolution->addItem(VideoCompressor::title(r), VideoCompressor::rawValue(r));
    m_codec = new QComboBox(form);
    for (const auto c : VideoCompressor::allCodecs)
        m_codec->addItem(VideoCompressor::title(c), VideoCompressor::rawValue(c));
    m_bitrate = new QComboBox(form);
    for (const double mbps : VideoCompressor::bitrateChoices)
        m_bitrate->addItem(VideoCompressor::bitrateTitle(mbps), mbps);
    layout->addRow(Localization::text("分辨率"), m_resolution);
    layout->addRow(Localization::text("编码"), m_codec);
    layout->addRow(Localization::text("视频码率"), m_bitrate);
    auto* note = new QLabel(Localization::text("统一输出 mp4，另存在原视频旁边（名称-压缩.mp4），不改动原文件。分辨率按短边算，"
                                               "只缩小不放大；码率不会超过原视频。音频转为 AAC 128 kbps。"),
                            form);
    note->setWordWrap(true);
    note->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_secondaryLabels << note;
    layout->addRow(note);

    // Starts from the model's present settings and replaces the three fields. A raw value that
    // matches no resolution or codec keeps the old one through value_or. The comparison avoids a
    // setSettings call when the user picks the entry already in force.
    const auto apply = [this] {
        VideoCompressor::Settings s = m_model->settings();
        s.resolution = VideoCompressor::resolutionFromRawValue(m_resolution->currentData().toInt()).value_or(s.resolution);
        s.codec = VideoCompressor::codecFromRawValue(m_codec->currentData().toString()).value_or(s.codec);
        s.bitrateMbps = m_bitrate->currentData().toDouble();
        if (s != m_model->settings())
            m_model->setSettings(s);
    };
    // activated fires when the user picks an entry, not when code sets the index. That keeps
    // updateConfigure, which sets all three boxes after settingsChanged, from calling apply again.
    for (QComboBox* box : {m_resolution, m_codec, m_bitrate})
        connect(box, &QComboBox::activated, this, apply);
    connect(m_model, &VideoCompressModel::settingsChanged, this, &VideoCompressSheet::updateConfigure);
    return form;
}

// A list for looking at only: rows cannot be selected or take the focus. The item model and the
// delegate are children of the view, and the delegate keeps a reference to that item model.
QListView* VideoCompressSheet::makeFileList(int height)
{
    auto* view = new QListView(this);
    view->setObjectName(QStringLiteral("fileList"));
    view->setFixedHeight(height);
    view->setFrameShape(QFrame::NoFrame);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* items = new ItemsModel(*m_model, false, view);
    view->setModel(items);
    view->setItemDelegate(new FileRowDelegate(*items, m_spinner, view));
    return view;
}

QWidget* VideoCompressSheet::makeConfigureButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 12);
    row->setSpacing(8);
    m_unsupportedNote = new QLabel(box);
    m_unsupportedNote->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_orangeLabels << m_unsupportedNote;
    row->addWidget(m_unsupportedNote);
    row->addStretch(1);
    auto* cancel = new QPushButton(Localization::text("取消"), box);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take Enter. Turning it off leaves Enter to the start button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &VideoCompressSheet::reject);
    row->addWidget(cancel);
    m_startButton = new QPushButton(Localization::text("开始压缩"), box);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_model->start(); });
    row->addWidget(m_startButton);
    return box;
}

QWidget* VideoCompressSheet::makeRunningView()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    m_progress = new QProgressBar(box);
    m_progress->setObjectName(QStringLiteral("compressProgress"));
    m_progress->setTextVisible(false);
    // A thousand steps let the bar move in tenths of a percent; updateRunning scales the progress
    // fraction to this range.
    m_progress->setRange(0, 1000);
    m_progress->setAccessibleName(Localization::text("压缩进度"));
    column->addWidget(m_progress);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    const QFont digits = TextStyle::monospaced(TextStyle::Style::callout, font());
    m_completedLabel = new QLabel(box);
    m_completedLabel->setFont(digits);
    line->addWidget(m_completedLabel);
    m_currentLabel = new ElidedLabel(box);
    m_currentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_currentLabel->setFont(digits);
    m_currentLabel->setObjectName(QStringLiteral("currentLabel"));
    m_secondaryLabels << m_currentLabel;
    // The stretch gives the current file's label all the width beside the counter, and as an
    // ElidedLabel it gets its text through setFullText.
    line->addWidget(m_currentLabel, 1);
    column->addLayout(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* stop = new QPushButton(Localization::text("取消"), box);
    stop->setObjectName(QStringLiteral("stopButton"));
    stop->setAutoDefault(false);
    // Only asks the model to cancel. The sheet changes its view later, when phaseChanged arrives.
    connect(stop, &QPushButton::clicked, this, [this] { m_model->cancel(); });
    buttons->addWidget(stop);
    column->addLayout(buttons);
    return box;
}

QWidget* VideoCompressSheet::makeFinishedView()
{
    // Built when the run has finished; empty until then.
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    return box;
}

// Shows the widgets of the model's phase and hides the rest; the file list and its divider serve
// two phases. Runs once from the constructor and again on each phaseChanged.
void VideoCompressSheet::showPhase()
{
    const VideoCompressModel::Phase phase = m_model->phase();
    const bool configuring = phase == VideoCompressModel::Phase::configure;
    const bool running = phase == VideoCompressModel::Phase::running;
    m_configure->setVisible(configuring);
    findChild<QWidget*>(QStringLiteral("configureButtons"))->setVisible(configuring);
    m_fileList->setVisible(configuring || running);
    m_listDivider->setVisible(configuring || running);
    m_running->setVisible(running);
    if (running)
        m_spinner->start();
    else
        m_spinner->stop();
    // The empty layout marks a summary not built yet, so a second call in the finished phase adds
    // nothing twice. Counts and lists are taken at this moment, when the run is over, and are not
    // updated later.
    if (phase == VideoCompressModel::Phase::finished && m_finished->layout()->isEmpty()) {
        auto* column = static_cast<QVBoxLayout*>(m_finished->layout());
        auto* counts = new QHBoxLayout;
        counts->setSpacing(16);
        const int failedCount = int(m_model->failed().size());
        const QList<VideoCompressModel::Item> succeeded = m_model->succeeded();
        // The success count is shown even when it is 0, while the failed, skipped and cancelled
        // counts appear only above 0.
        counts->addWidget(symbolLabel("checkmark.circle.fill", Token::systemGreen,
                                      Localization::format("成功 %lld 个", succeeded.size()), m_finished));
        if (failedCount > 0)
            counts->addWidget(symbolLabel("xmark.circle.fill", Token::systemRed,
                                          Localization::format("失败 %lld 个", failedCount), m_finished));
        if (m_model->unsupportedCount() > 0)
            counts->addWidget(symbolLabel("nosign", Token::systemOrange,
                                          Localization::format("跳过 %lld 个（格式不支持）", m_model->unsupportedCount()),
                                          m_finished));
        if (m_model->cancelledCount() > 0)
            counts->addWidget(symbolLabel("minus.circle", Token::textSecondary,
                                          Localization::format("已取消 %lld 个", m_model->cancelledCount()), m_finished));
        counts->addStretch(1);
        column->addLayout(counts);
        if (!succeeded.isEmpty()) {
            auto* saved = new QLabel(VideoCompressor::savingsText(VideoCompressor::savings(m_model->statuses())),
                                     m_finished);
            saved->setObjectName(QStringLiteral("savingsLabel"));
            saved->setFont(TextStyle::font(TextStyle::Style::callout, font()));
            column->addWidget(saved);
        }
        if (failedCount > 0) {
            auto* failures = new QListView(m_finished);
            failures->setObjectName(QStringLiteral("failureList"));
            failures->setAccessibleName(Localization::text("失败的视频"));
            failures->setFixedHeight(kFailureListHeight);
            failures->setSelectionMode(QAbstractItemView::ExtendedSelection);
            failures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Lays the rows out again when the view changes size, as the height of a wrapped
            // message depends on the view's width.
            failures->setResizeMode(QListView::Adjust);
            failures->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
            auto* items = new ItemsModel(*m_model, true, failures);
            failures->setModel(items);
            failures->setItemDelegate(new FailureDelegate(*items, failures));
            // The shortcut works only while the list itself has the focus. An open message editor
            // therefore handles its own copying, and a partial selection there is not replaced by
            // whole messages.
            auto* copy = new QShortcut(QKeySequence::Copy, failures, nullptr, nullptr, Qt::WidgetShortcut);
            connect(copy, &QShortcut::activated, failures, [failures, items] {
                QStringList lines;
                for (const QModelIndex& i : failures->selectionModel()->selectedRows())
                    lines << items->status(i.row()).message;
                // With nothing selected the clipboard keeps what it held.
                if (!lines.isEmpty())
                    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
            });
            column->addWidget(failures);
        }
        auto* buttons = new QHBoxLayout;
        if (!succeeded.isEmpty()) {
            auto* reveal = new QPushButton(Localization::text("在文件管理器中显示"), m_finished);
            reveal->setObjectName(QStringLiteral("revealButton"));
            reveal->setAutoDefault(false);
            connect(reveal, &QPushButton::clicked, this, [this] {
                QStringList paths;
                for (const auto& item : m_model->succeeded())
                    paths << item.status.output;
                // Calling an empty std::function would throw, so a sheet made without a reveal
                // function does nothing here.
                if (!m_reveal || paths.isEmpty())
                    return;
                // The callback may run after the sheet is gone, so it holds a guarded pointer that
                // turns null on deletion instead of a plain this. The paths are copied into it for
                // the same reason.
                QPointer<VideoCompressSheet> self(this);
                m_reveal(paths, [self, paths] {
                    if (!self)
                        return;
                    self->m_revealFallback->showFor(paths);
                    self->adjustSize();
                });
            });
            buttons->addWidget(reveal);
        }
        buttons->addStretch(1);
        // Made after the click handler above is connected, which is fine because the handler reads
        // the member only when clicked. It joins the column before the button row and so appears
        // above the buttons.
        m_revealFallback = new RevealFallback(m_finished);
        column->addWidget(m_revealFallback);
        auto* done = new QPushButton(Localization::text("完成"), m_finished);
        done->setObjectName(QStringLiteral("doneButton"));
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(done);
        column->addLayout(buttons);
        done->setFocus();
        // The labels just built have a tint property but no colour until this call.
        restyle();
    }
    m_finished->setVisible(phase == VideoCompressModel::Phase::finished);
    // Fills in the bar and counter as soon as the running phase begins, before any item reports;
    // in the other phases it returns at once.
    updateRunning();
}

// Copies the model's settings into the boxes, the reverse of apply. findData gives -1 for a value
// that is not among the entries, which leaves that box with nothing selected. Start is enabled
// only if at least one video is supported.
void VideoCompressSheet::updateConfigure()
{
    const VideoCompressor::Settings s = m_model->settings();
    m_resolution->setCurrentIndex(m_resolution->findData(VideoCompressor::rawValue(s.resolution)));
    m_codec->setCurrentIndex(m_codec->findData(VideoCompressor::rawValue(s.codec)));
    m_bitrate->setCurrentIndex(m_bitrate->findData(s.bitrateMbps));
    const int unsupported = m_model->unsupportedCount();
    m_unsupportedNote->setVisible(unsupported > 0);
    m_unsupportedNote->setText(Localization::format("%lld 个格式不支持（如 mkv、avi），会跳过", unsupported));
    m_startButton->setEnabled(m_model->supportedCount() > 0);
}

void VideoCompressSheet::updateRunning()
{
    // itemChanged is connected for the sheet's whole life, so reports outside the running phase
    // end here.
    if (m_model->phase() != VideoCompressModel::Phase::running)
        return;
    const auto current = m_model->current();
    // Between two files there may be no current item; the progress is then passed as nullopt
    // instead of 0, and the label below is cleared.
    const VideoCompressor::OverallProgress p = VideoCompressor::overallProgress(
        m_model->completedCount(), current ? std::optional(current->progress) : std::nullopt, m_model->supportedCount());
    // With a value of 1.5 and a total of 4 the fraction is 0.375 and the bar is set to 375 of
    // 1000.
    m_progress->setValue(int(std::lround(p.value / p.total * 1000)));
    m_completedLabel->setText(Localization::format("%lld / %lld", m_model->completedCount(), m_model->supportedCount()));
    const QString counter = Localization::format("%lld / %lld", m_model->completedCount(), m_model->supportedCount());
    m_progress->setAccessibleDescription(counter);
    if (current)
        m_currentLabel->setFullText(percentText("%@  %lld%%", VideoCompressor::percent(current->progress), current->name));
    else
        m_currentLabel->setFullText(QString());
}

void VideoCompressSheet::reject()
{
    // While the run goes on Escape only asks it to stop; the sheet stays.
    if (m_model->phase() == VideoCompressModel::Phase::running) {
        m_model->cancel();
        return;
    }
    QDialog::reject();
}

// Closing the window during a run is refused outright and, unlike Escape, does not cancel the run.
// In the other phases the base class handles it.
void VideoCompressSheet::closeEvent(QCloseEvent* event)
{
    if (m_model->phase() == VideoCompressModel::Phase::running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void VideoCompressSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Label palettes are set explicitly, so they do not follow a theme change by themselves.
    // restyle alters the palettes of the labels and not the dialog's, so it does not set off this
    // branch again.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// Recolours three groups of labels: the secondary ones take their token's colour as it is, while
// the orange and tinted ones go through readableText against their own background. Each palette is
// copied and only WindowText replaced, so the other roles stay. It can be run again at any time.
void VideoCompressSheet::restyle()
{
    for (QLabel* label : std::as_const(m_secondaryLabels)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, ThemeColor::color(Token::textSecondary, this));
        label->setPalette(p);
    }
    for (QLabel* label : std::as_const(m_orangeLabels)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, readableText(Token::systemOrange, label));
        label->setPalette(p);
    }
    // The search goes through all levels below the sheet, so it reaches the summary's labels too,
    // which are in neither member list.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QVariant tint = label->property(kTintProperty);
        // Labels without the property give an invalid QVariant and are skipped. Testing validity
        // instead of the number matters because a token whose int value is 0 is still a tint.
        if (!tint.isValid())
            continue;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, readableText(Token(tint.toInt()), label));
        label->setPalette(p);
    }
}
