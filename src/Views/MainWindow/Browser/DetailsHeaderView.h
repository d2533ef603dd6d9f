#pragma once

#include <QHeaderView>

// The details table's column header. Its sort arrow points the way the
// sort control's does: up while the list runs ascending (smallest, oldest,
// A first), down while it runs descending. Qt hands a style "SortDown" for
// ascending, which the styles draw as a downward arrow beside a sort control
// showing "↑".
class DetailsHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit DetailsHeaderView(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
