#pragma once

#include <QStyledItemDelegate>

// The plain list's rows: a 36 px icon box, the name on one line elided in
// the middle and a secondary detail line below it. In the details table it
// draws the date, type and size cells in the secondary colour.
class BrowserRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setDetails(bool details) { m_details = details; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Public for the tests that measure where a cell's text starts.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool m_details = false;
};
