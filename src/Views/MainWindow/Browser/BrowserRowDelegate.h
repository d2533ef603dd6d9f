#pragma once

#include <QStyledItemDelegate>

#include <memory>

// The plain list's rows: a 36 px icon box, the name on one line elided in
// the middle and a secondary detail line below it. In the details table it
// draws the date, type and size cells in the secondary colour.
class BrowserRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BrowserRowDelegate(QObject* parent = nullptr);
    ~BrowserRowDelegate() override;

    void setDetails(bool details) { m_details = details; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Public for the tests that measure where a cell's text starts.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    struct TextLayouts;

    void paintDetailsCell(QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index) const;

    bool m_details = false;
    // The cells' text laid out once and drawn from here: the same rows paint
    // again after every scroll, selection and theme switch.
    std::unique_ptr<TextLayouts> m_texts;
};
