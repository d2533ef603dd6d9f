/*
 * Widens checkable menu rows and draws a tick in the space gained at their right end.
 * sizeFromContents and drawControl use the same test on checkType, which must stay in step, or
 * ticks would lie over the row's text. Other elements go to the base style unchanged.
 */
#include "Views/Common/CheckedMenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

void CheckedMenuStyle::apply(QMenu* menu)
{
    // Each menu gets its own instance, parented to it because setStyle does not take ownership.
    auto* style = new CheckedMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
}

QSize CheckedMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Unchecked rows are widened too, so the menu's width does not depend on which row is checked.
    if (type == CT_MenuItem && item && item->checkType != QStyleOptionMenuItem::NotCheckable)
        result.rwidth() += checkWidth;
    return result;
}

void CheckedMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The row as an unchecked one (no frame around the symbol), then the check.
    QStyleOptionMenuItem plain = *item;
    plain.checked = false;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if (!item->checked)
        return;
    // The highlight colour is used only on an enabled row; a disabled one keeps its greyed text
    // colour even when selected.
    const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
    const QColor colour = item->palette.color(item->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                              selected ? QPalette::HighlightedText : QPalette::Text);
    // For a row whose right() is 199 and whose centre is at y 10, the box starts at 199 - 22 + 4 =
    // 181 and 4, and spans 12 each way. The tick's points are fractions of it, beginning at 182.2,
    // 10.6.
    const QRectF box(item->rect.right() - checkWidth + 4, item->rect.center().y() - 6, 12, 12);
    QPainterPath tick;
    tick.moveTo(box.left() + 0.1 * box.width(), box.top() + 0.55 * box.height());
    tick.lineTo(box.left() + 0.4 * box.width(), box.top() + 0.85 * box.height());
    tick.lineTo(box.left() + 0.95 * box.width(), box.top() + 0.15 * box.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
    painter->restore();
}
