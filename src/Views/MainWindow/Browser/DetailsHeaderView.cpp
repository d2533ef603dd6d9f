/*
 * Lets the base class fill in a section's style option, then replaces the arrow direction with one
 * taken from the header's current sort order.
 */
#include "Views/MainWindow/Browser/DetailsHeaderView.h"

#include <QStyleOptionHeader>

DetailsHeaderView::DetailsHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void DetailsHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // None must stay None, or every unsorted column would get an arrow.
    if (option->sortIndicator == QStyleOptionHeader::None)
        return;
    option->sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp
                                                                        : QStyleOptionHeader::SortDown;
}
