/*
 * Turns a finished BatchSummary into widgets in one pass of the constructor: status badges first,
 * then notes on skipped or limited steps, files listed by name, and last a table of failures. The
 * view keeps no summary afterwards; what must outlive the constructor is copied into the table
 * model or into the sentence lambdas handed to the name labels. The table pairs a read-only model
 * with a delegate that opens a reason as selectable text, and a shortcut copies rows through the
 * same model. Later palette changes reach the table through refreshColours(), which finds it by
 * object name.
 */
#include "Views/BatchProcess/BatchOutcomeView.h"

#include "Views/BatchProcess/BatchProcessSheet+Private.h"
#include "Views/BatchProcess/NameListLabel.h"
#include "Services/BatchPlanner.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace BatchSheetParts;

namespace {

// The failed images: name and reason, for any number of them. The reason
// column is as wide as its longest text (the list scrolls sideways), and a
// double click or F2 opens a reason as selectable text.
class FailureModel : public QAbstractTableModel {
public:
    // The list is taken by value and moved in. Nothing changes it afterwards, so a row number
    // stays a valid index into m_failures for the model's whole life and no reset signals are
    // needed.
    explicit FailureModel(QList<BatchItemResult> failures, QObject* parent)
        : QAbstractTableModel(parent), m_failures(std::move(failures))
    {
    }
    // A table has no children: Qt asks with a valid parent when it probes below a cell, and a
    // nonzero answer there would describe a tree.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_failures.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Expects a valid index, since at() is called before the role is looked at. The same text
        // serves display, tooltip and editor, so what ReasonEditor opens is exactly what the cell
        // holds.
        const BatchItemResult& r = m_failures.at(index.row());
        const QString text = index.column() == 0 ? r.filename : BatchPlanner::failureReason(r);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole: return text;
        // A screen reader hears the name with the reason, whole.
        case Qt::AccessibleTextRole: return index.column() == 0 ? text : Localization::format("%@：%@", r.filename, text);
        case Qt::ForegroundRole:
            // Names keep the view's own text colour; an empty QVariant tells the view to use its
            // palette. The same happens to reasons until a valid colour has been set.
            if (index.column() == 1 && m_reasonColor.isValid())
                return m_reasonColor;
            return {};
        default: return {};
        }
    }
    // The view opens an editor only on cells flagged editable, so the reason column needs the flag
    // although its text cannot be changed.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        return index.column() == 1 ? f | Qt::ItemIsEditable : f;
    }
    // Refuses each write, which keeps the editable flag on reasons from meaning that the model can
    // be changed.
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }
    void setReasonColor(const QColor& color)
    {
        m_reasonColor = color;
        // With no rows the last index would be built from row -1 and be invalid, so nothing is
        // announced. Otherwise one signal covers the whole reason column and names just the colour
        // role, which lets the view repaint without taking the texts as changed.
        if (!m_failures.isEmpty())
            Q_EMIT dataChanged(index(0, 1), index(int(m_failures.size()) - 1, 1), {Qt::ForegroundRole});
    }
    // One failure as a line for the clipboard, joined in the same pattern a screen reader gets for
    // the reason cell. The row must be within the list.
    QString lineOf(int row) const
    {
        const BatchItemResult& r = m_failures.at(row);
        return Localization::format("%@：%@", r.filename, BatchPlanner::failureReason(r));
    }

private:
    QList<BatchItemResult> m_failures;
    QColor m_reasonColor;
};

// Opens a reason as read-only text to select and copy; nothing is written back.
class ReasonEditor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The view passes the parent and disposes of the editor when editing ends, so nothing here
    // keeps the pointer. Read-only still allows selecting and copying, which is the purpose of
    // opening it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* line = new QLineEdit(parent);
        line->setReadOnly(true);
        line->setFrame(false);
        return line;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast relies on createEditor() above making nothing but QLineEdits.
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data(Qt::EditRole).toString());
        // The name in column 0 becomes the field's accessible name, so a reader hears which image
        // the reason belongs to. Selecting the whole text lets Ctrl+C copy it at once.
        line->setAccessibleName(index.sibling(index.row(), 0).data().toString());
        line->selectAll();
    }
    // Left empty because the base class would hand the editor's text to the model's setData() on
    // closing.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

// One line of text that may be longer than the sheet: scrolls sideways,
// selectable, the whole text as tooltip.
QLineEdit* reasonLine(const QString& text, QWidget* parent, Token token)
{
    auto* line = new QLineEdit(text, parent);
    line->setReadOnly(true);
    line->setFrame(false);
    // Without this a text longer than the field would be shown scrolled to its end, with its
    // beginning out of view.
    line->setCursorPosition(0);
    line->setToolTip(text);
    QPalette p = line->palette();
    p.setColor(QPalette::Text, textColor(token, parent));
    // A transparent base lets the sheet's ground show through, so the field looks like a label
    // while its text stays selectable.
    p.setColor(QPalette::Base, Qt::transparent);
    line->setPalette(p);
    line->setProperty("lumvexToken", int(token));
    line->setFont(TextStyle::font(TextStyle::Style::callout, parent->font()));
    return line;
}

// A line naming files, as many as the sheet's width holds, then "…"; the
// sentence carries the count.
NameListLabel* namesLine(const QStringList& names, std::function<QString(const QString&)> sentence, QWidget* parent,
                         Token token, TextStyle::Style style)
{
    // The font must come from the parent explicitly, as the style is derived from a base font;
    // tint() then sets the colour and records the token on the label.
    auto* line = new NameListLabel(names, std::move(sentence), parent);
    line->setFont(TextStyle::font(style, parent->font()));
    tint(line, token);
    return line;
}

} // namespace

// Adds the parts in reading order, and most of them only when they have something to say. The
// `replaceUndoRegistered` flag affects a single note, the one that promises Ctrl+Z.
BatchOutcomeView::BatchOutcomeView(const BatchSummary& summary, bool replaceUndoRegistered, QWidget* parent)
    : QWidget(parent)
{
    // Made out of sight: its lines, and the failure table with its headers
    // (hidden for good), are heard as the account shows, not as each is set.
    WhenShown::Quiet quiet(this);
    auto* block = new QVBoxLayout(this);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);

    // Builds one badge, an icon with its text. The pixmap is asked for at the widget's device
    // pixel ratio, so 16 by 16 logical pixels stay sharp on a scaled screen.
    auto status = [&](const QString& symbol, Token token, const QString& text) {
        auto* item = new QWidget(this);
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
    // Each result that did not succeed counts as failed: 10 results with 8 successes give 2. The
    // success badge is shown even at zero, the failure badge from 1 upward.
    const qsizetype failed = summary.results.size() - summary.succeededCount();
    statusRow->addWidget(status(QStringLiteral("checkmark.circle.fill"), Token::systemGreen,
                                Localization::format("成功 %lld 张", summary.succeededCount())));
    if (failed >= 1)
        statusRow->addWidget(status(QStringLiteral("xmark.circle.fill"), Token::systemRed,
                                    Localization::format("失败 %lld 张", failed)));
    if (summary.cancelled)
        statusRow->addWidget(status(QStringLiteral("exclamationmark.circle"), Token::systemOrange,
                                    Localization::text("已取消，剩余未处理")));
    statusRow->addStretch(1);
    block->addLayout(statusRow);
    // The count is both test and value here and in the notes below: zero adds no line.
    if (const qsizetype n = summary.watermarkSkippedCount())
        block->addWidget(note(Localization::format("其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过水印。", n),
                              this, Token::systemOrange));
    if (replaceUndoRegistered)
        block->addWidget(note(Localization::text("已替换的原图在废纸篓中；关闭面板后在主窗口按 Ctrl+Z 可撤销这次替换（原图放回原处）。"),
                              this));
    if (const qsizetype n = summary.adjustmentSkippedCount())
        block->addWidget(note(Localization::format("其中 %lld 张因格式不支持重新编码（RAW/GIF 等），已跳过调整。", n),
                              this, Token::systemOrange));
    if (const qsizetype n = summary.resizeClampedCount())
        block->addWidget(note(Localization::format("其中 %lld 张放大倍数超过原图 300%，已按 300% 处理。", n),
                              this, Token::systemOrange));
    const QList<BatchItemResult> kept = summary.resizeSkipped();
    if (!kept.isEmpty()) {
        // Which ones, by name: a size asked for and not applied is never silent.
        QStringList names;
        for (const BatchItemResult& r : kept)
            names << r.filename;
        // Captured by value, so the sentence can still be built after this block has ended. It is
        // the full number of files, even when the label has room for just some of the names.
        const qsizetype count = kept.size();
        NameListLabel* line = namesLine(
            names,
            [count](const QString& list) {
                return Localization::format("其中 %lld 张的格式无法重新编码，未调整尺寸，已按原样保存：%@", count, list);
            },
            this, Token::systemOrange, TextStyle::Style::caption);
        line->setObjectName(QStringLiteral("resizeSkippedLine"));
        block->addWidget(line);
    }
    // Which 16-bit pictures lost depth, and to how many bits, by name.
    const QList<BatchItemResult> reduced = summary.depthReduced();
    // Collects the distinct target depths: results reduced to 8, 10 and 8 bits give 8 and 10,
    // hence two lines below. The dereference relies on depthReduced() returning results that carry
    // a bit count.
    QList<int> depths;
    for (const BatchItemResult& r : reduced) {
        if (!depths.contains(*r.reducedToBits))
            depths.append(*r.reducedToBits);
    }
    // Sorted so that the lines run from the lowest depth up, whatever order the images were
    // processed in.
    std::sort(depths.begin(), depths.end());
    for (const int bits : depths) {
        QStringList names;
        for (const BatchItemResult& r : reduced) {
            if (*r.reducedToBits == bits)
                names << r.filename;
        }
        // Counts the names of this depth alone, so with several depths the lines add up to the
        // size of `reduced`.
        const qsizetype count = names.size();
        NameListLabel* line = namesLine(
            names,
            [count, bits](const QString& list) {
                return Localization::format("其中 %lld 张为每通道 16 位，输出格式只能保存每通道 %lld 位，已降低位深：%@",
                                            count, qint64(bits), list);
            },
            this, Token::systemOrange, TextStyle::Style::caption);
        line->setObjectName(QStringLiteral("depthReducedLine"));
        block->addWidget(line);
    }
    if (summary.cancelled) {
        // Which were done and which were not, by name.
        QStringList done;
        for (const BatchItemResult& r : summary.results) {
            // An output path is what marks an image as done here, so a result without one is left
            // out of the finished names.
            if (r.outputPath)
                done << r.filename;
        }
        if (!done.isEmpty()) {
            const qsizetype count = done.size();
            NameListLabel* line = namesLine(
                done, [count](const QString& list) { return Localization::format("已完成 %lld 张：%@", count, list); },
                this, Token::textSecondary, TextStyle::Style::callout);
            line->setObjectName(QStringLiteral("finishedNamesLine"));
            block->addWidget(line);
        }
        if (!summary.notStarted.isEmpty()) {
            const qsizetype count = summary.notStarted.size();
            NameListLabel* line = namesLine(
                summary.notStarted,
                [count](const QString& list) { return Localization::format("未处理 %lld 张：%@", count, list); },
                this, Token::systemOrange, TextStyle::Style::callout);
            line->setObjectName(QStringLiteral("notStartedNamesLine"));
            block->addWidget(line);
        }
    }
    const QList<BatchItemResult> failures = summary.failures();
    // A reason common to the failures is stated once above the table. The table still follows,
    // because it tells which images were affected.
    if (const auto reason = BatchPlanner::sharedFailureReason(failures)) {
        QLineEdit* line = reasonLine(Localization::format("%lld 张失败：%@", failures.size(), *reason), this,
                                     Token::systemRed);
        line->setObjectName(QStringLiteral("sharedReasonLine"));
        block->addWidget(line);
    }
    if (!failures.isEmpty()) {
        auto* list = new QTableView(this);
        list->setObjectName(QStringLiteral("failureList"));
        list->setAccessibleName(Localization::text("失败的图片"));
        // The model is a child of the table and goes with it. Its colour is set before setModel(),
        // so the first painting already has it.
        auto* model = new FailureModel(failures, list);
        model->setReasonColor(ThemeColor::color(Token::textSecondary, this));
        list->setModel(model);
        WhenShown::quietWhileHidden(list);
        // The view does not take ownership of a delegate, so the table is given as its parent to
        // have it deleted in time.
        list->setItemDelegateForColumn(1, new ReasonEditor(list));
        list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
        // The height is fixed, so a long list of failures scrolls inside the table and does not
        // stretch the sheet.
        list->setFixedHeight(140);
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        list->setShowGrid(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Eliding in the middle keeps both the start and the extension of a file name visible in
        // the narrow first column.
        list->setTextElideMode(Qt::ElideMiddle);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Names in a column of their own width; reasons whole, however long.
        list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        list->setColumnWidth(0, 150);
        list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        // A stretched last section overrides its resize mode, which would tie the reason column to
        // the table's width and cut long reasons short.
        list->horizontalHeader()->setStretchLastSection(false);
        // Row height follows the font: a text height of 16 pixels gives rows of 22.
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
        list->setWordWrap(false);
        // Ctrl+C copies the selected lines: name and reason.
        auto* copy = new QShortcut(QKeySequence::Copy, list, nullptr, nullptr, Qt::WidgetShortcut);
        // The shortcut fires while the table itself has the focus, so Ctrl+C in an open reason
        // editor copies that editor's selection. Capturing the raw pointers holds because the
        // shortcut and the model are both children of the table.
        connect(copy, &QShortcut::activated, list, [list, model] {
            QList<int> rows;
            for (const QModelIndex& i : list->selectionModel()->selectedRows())
                rows << i.row();
            // Selected rows may come in the order they were picked; sorting copies them from top
            // to bottom as shown.
            std::sort(rows.begin(), rows.end());
            QStringList lines;
            for (const int row : rows)
                lines << model->lineOf(row);
            // With nothing selected the clipboard keeps what it had.
            if (!lines.isEmpty())
                QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        });
        block->addWidget(list);
    }
}

void BatchOutcomeView::refreshColours()
{
    // The table exists only when something failed, so a null result is normal. The static cast
    // holds because the constructor gives the table of this name a FailureModel and nothing here
    // replaces it.
    if (auto* list = findChild<QTableView*>(QStringLiteral("failureList")))
        static_cast<FailureModel*>(list->model())->setReasonColor(ThemeColor::color(Token::textSecondary, this));
}
