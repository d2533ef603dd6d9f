#include "Views/MainWindow/Browser/BrowserRowDelegate.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
constexpr int kBox = 36;
constexpr int kRowItemSpacing = 12;
constexpr int kRowHeight = 40;
// A few screens of cells (a laid-out line with its glyphs holds a few
// kilobytes).
constexpr int kMaxTextLayouts = 512;

struct TextKey {
    QString text;
    QFont font;
    QSize room;
    int alignment = 0;
    int elide = 0;
    int direction = 0;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.room.width(), key.room.height(), key.alignment, key.elide,
                      key.direction);
}

// A cell's text as the style draws it: one line, elided to the room when
// wider, aligned across it and centred in its height; `offset` is where it
// starts in the room.
struct LaidText {
    QTextLayout layout;
    QPointF offset;
};

void layOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

LaidText* layOut(const TextKey& key)
{
    auto* laid = new LaidText;
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LayoutDirection(key.direction));
    option.setAlignment(QStyle::visualAlignment(Qt::LayoutDirection(key.direction), Qt::Alignment(key.alignment)));
    // Shaped glyphs kept with the lines: without it drawing shapes again.
    laid->layout.setCacheEnabled(true);
    laid->layout.setFont(key.font);
    laid->layout.setText(key.text);
    layOutLine(laid->layout, option, key.room.width());
    // Placed by the whole text's line, as the style places it, also when
    // the elided part held the tallest glyphs.
    const qreal height = laid->layout.lineCount() > 0 ? laid->layout.lineAt(0).height() : 0;
    if (laid->layout.lineCount() > 0 && laid->layout.lineAt(0).naturalTextWidth() > key.room.width()) {
        const QString elided =
            QFontMetrics(key.font).elidedText(key.text, Qt::TextElideMode(key.elide), key.room.width());
        laid->layout.setText(elided);
        layOutLine(laid->layout, option, key.room.width());
    }
    // Centred in the room's height (the cells' only vertical alignment).
    laid->offset = QPointF(0, (key.room.height() - height) / 2);
    return laid;
}

bool isOneLine(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}
} // namespace

struct BrowserRowDelegate::TextLayouts {
    QCache<TextKey, LaidText> cache{kMaxTextLayouts};
};

BrowserRowDelegate::BrowserRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_texts(std::make_unique<TextLayouts>())
{
}

BrowserRowDelegate::~BrowserRowDelegate() = default;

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
        paintDetailsCell(painter, opt, index);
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
    const int textLeft = box.right() + 1 + kRowItemSpacing;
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

void BrowserRowDelegate::paintDetailsCell(QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index) const
{
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style lays a cell's text out twice per paint (to measure it and to
    // draw it) and elides it a third time. A table's text takes the room
    // beside the icon whatever it reads, so the style draws the cell without
    // it and the text comes laid out from the cache. Anything else (wrapped
    // or several lines, a view that fits text to its width, the current
    // cell, whose focus frame the style fits to its text, text not centred
    // in the row's height) goes the style's way.
    if (opt.text.isEmpty() || !opt.showDecorationSelected || (opt.features & QStyleOptionViewItem::WrapText)
        || (opt.state & QStyle::State_HasFocus) || (opt.displayAlignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter
        || !isOneLine(opt.text)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    QString text;
    std::swap(text, opt.text);
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    const TextKey key{text, opt.font, room.size(), int(opt.displayAlignment), int(opt.textElideMode),
                      int(opt.direction)};
    LaidText* laid = m_texts->cache.object(key);
    if (!laid) {
        laid = layOut(key);
        m_texts->cache.insert(key, laid);
    }
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    laid->layout.draw(painter, QPointF(room.topLeft()) + laid->offset);
    painter->restore();
}
