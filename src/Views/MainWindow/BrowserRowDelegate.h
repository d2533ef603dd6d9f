#pragma once

#include <QStyledItemDelegate>

// The plain list's rows: a 36 px icon box, the name on one line elided in
// the middle and a secondary detail line below it.
class BrowserRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
