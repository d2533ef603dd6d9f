#include "Views/MainWindow/Browser/BrowserRowDelegate.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kBox = 36;
constexpr int kSpacing = 12;
constexpr int kRowHeight = 40;
} // namespace

QSize BrowserRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_details)
        return QStyledItemDelegate::sizeHint(option, index);
    return {200, kRowHeight};
}

void BrowserRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    const QSize box = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    // Every icon in the same square, a wide or tall thumbnail centred in it,
    // so every name starts at the same indent.
    if (option->features & QStyleOptionViewItem::HasDecoration)
        option->decorationSize = box;
}

void BrowserRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    if (m_details) {
        QStyleOptionViewItem opt = option;
        if (index.column() > 0 && !(option.state & QStyle::State_Selected)) {
            const QColor secondary = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
            opt.palette.setColor(QPalette::Text, secondary);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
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
        fill.setAlphaF(fill.alphaF() * 0.12);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter->fillPath(path, fill);
        const QPixmap thumbnail = index.data(BrowserRowsModel::ThumbnailRole).value<QPixmap>();
        if (!thumbnail.isNull()) {
            // Fitted into the box, aspect kept, clipped to its corners.
            const QSizeF fitted = QSizeF(thumbnail.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF(box.center()) - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter->setClipPath(path);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(target, thumbnail, QRectF(thumbnail.rect()));
            painter->setClipping(false);
        } else {
            icon.paint(painter, box.adjusted(9, 9, -9, -9));
        }
    } else {
        icon.paint(painter, box);
    }

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    const QColor primary = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    QColor secondary = selected ? pal.color(QPalette::HighlightedText)
                                : ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    const int textLeft = box.right() + 1 + kSpacing;
    const int width = std::max(0, r.right() - textLeft - 8);
    QFont nameFont = option.font;
    QFont captionFont = option.font;
    captionFont.setPixelSize(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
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
