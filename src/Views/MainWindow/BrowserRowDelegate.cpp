/*
 * Paints a list row by hand over the background that the widget's style draws. The style goes
 * first, so selection follows the platform look; the icon box, the name and the detail line are
 * then laid out from the row's rectangle with the fixed sizes below and filled from the model's
 * roles.
 */
#include "Views/MainWindow/BrowserRowDelegate.h"

#include "App/LumvexTheme.h"
#include "Views/MainWindow/BrowserRowsModel.h"
#include "Views/ThemeColor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
// The box leaves (40 - 36) / 2 = 2 px free above and below it in a row of the hinted height.
constexpr int kBox = 36;
constexpr int kSpacing = 12;
constexpr int kRowHeight = 40;
} // namespace

QSize BrowserRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {200, kRowHeight};
}

void BrowserRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // `initStyleOption` fills in a copy, because the option is const and its rect, font and
    // palette are read again further down.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    // The row's background and selection, drawn by the style without text.
    opt.text.clear();
    opt.icon = QIcon();
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QRect box(r.left() + 8, r.top() + (r.height() - kBox) / 2, kBox, kBox);
    const bool folder = index.data(BrowserRowsModel::IsFolderRole).toBool();
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!folder) {
        QColor fill = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
        // Scaling the existing alpha, not replacing it, keeps a translucent theme colour
        // proportionally fainter.
        fill.setAlphaF(fill.alphaF() * 0.12);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter->fillPath(path, fill);
        // 9 px off each side of the 36 px box leaves an 18 px icon.
        icon.paint(painter, box.adjusted(9, 9, -9, -9));
    } else {
        icon.paint(painter, box);
    }

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    const QColor primary = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    QColor secondary = selected ? pal.color(QPalette::HighlightedText)
                                : ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    // `QRect::right()` is the last pixel inside, hence the + 1. For a row starting at 0 the box
    // covers 8 to 43 and the text begins at 56.
    const int textLeft = box.right() + 1 + kSpacing;
    // A very narrow row gives a zero width here, not a negative one.
    const int width = std::max(0, r.right() - textLeft - 8);
    QFont nameFont = option.font;
    QFont captionFont = option.font;
    captionFont.setPixelSize(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    // Both lines and the 2 px between them are centred as one block.
    const int total = nameMetrics.height() + 2 + captionMetrics.height();
    const int top = r.top() + (r.height() - total) / 2;
    painter->setFont(nameFont);
    painter->setPen(primary);
    painter->drawText(QRect(textLeft, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, width));
    painter->setFont(captionFont);
    painter->setPen(secondary);
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + 2, width, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(BrowserRowsModel::DetailLineRole).toString(),
                                                Qt::ElideRight, width));
    painter->restore();
}
