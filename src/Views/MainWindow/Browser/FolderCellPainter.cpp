/*
 * Draws a folder tile in layers: background, border, icon, then the elided name. The theme's look
 * is chosen from the tile's state, and its colours are resolved against the widget's palette,
 * whose window lightness also picks the dark or light icon. Icon and label rectangles derive from
 * the cell alone, so the geometry can be computed without painting.
 */
#include "Views/MainWindow/Browser/FolderCellPainter.h"

#include "App/Theme/FolderCellLook.h"
#include "App/Theme/LumvexTheme.h"
#include "Utilities/DisplayName.h"
#include "Utilities/FolderIcon.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr qreal kIconInset = 8;
constexpr qreal kLabelGap = 6;
constexpr qreal kLabelInset = 4;
constexpr int kLabelPixelSize = 11;

// The reference points into the cache and stays valid only until a later insert evicts that entry,
// so draw with it before asking for another icon.
const QPixmap& iconPixmap(int side, qreal scale, SettingsManager::FolderColorStyle style, bool dark)
{
    static QCache<QString, QPixmap> cache(64);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(side).arg(scale).arg(int(style)).arg(dark);
    if (QPixmap* hit = cache.object(key))
        return *hit;
    auto* pixmap = new QPixmap(QPixmap::fromImage(FolderIcon::render(side, style, dark, scale)));
    pixmap->setDevicePixelRatio(scale);
    // The cache takes ownership here; each entry has the default cost of 1, so up to 64 pixmaps
    // are kept.
    cache.insert(key, pixmap);
    return *cache.object(key);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

QRectF FolderCellPainter::iconRect(const QRectF& cell)
{
    // A cell 120 wide gives a side of 104; one narrower than 16 gives 0, not a negative size.
    const qreal side = std::max<qreal>(0, cell.width() - 2 * kIconInset);
    return {cell.left() + kIconInset, cell.top() + kIconInset, side, side};
}

QRectF FolderCellPainter::labelRect(const QRectF& cell, qreal lineHeight)
{
    const QRectF icon = iconRect(cell);
    const qreal top = std::min(icon.bottom() + kLabelGap, cell.bottom());
    // The label shrinks to stay inside the cell: for a 120 by 130 cell at the origin, top is 118,
    // leaving 8 of a 14 high line.
    const qreal height = std::max<qreal>(0, std::min(lineHeight, cell.bottom() - kLabelInset - top));
    return {cell.left() + kLabelInset, top, std::max<qreal>(0, cell.width() - 2 * kLabelInset), height};
}

void FolderCellPainter::paint(QPainter& painter, const QRectF& cell, const QString& name, const State& state,
                              SettingsManager::FolderColorStyle style, const QWidget* widget)
{
    const ThemeKind kind = LumvexTheme::activeKind();
    const QPalette palette = widget ? widget->palette() : QPalette();
    const bool dark = isDark(palette);
    const FolderCellLook::Look look = FolderCellLook::look(kind, state.selected, state.dropTarget, state.hovered);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = look.borderWidth / 2;
    QPainterPath shape;
    // The stroke is centred on the path, so insetting by half its width keeps the border inside
    // the cell.
    shape.addRoundedRect(cell.adjusted(half, half, -half, -half), look.cornerRadius, look.cornerRadius);
    if (look.background)
        painter.fillPath(shape, FolderCellLook::resolve(*look.background, kind, dark, palette));
    if (look.border && look.borderWidth > 0)
        painter.strokePath(shape, QPen(FolderCellLook::resolve(*look.border, kind, dark, palette), look.borderWidth));

    const QRectF icon = iconRect(cell);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (icon.width() >= 1) {
        const QPixmap& pixmap = iconPixmap(int(std::ceil(icon.width())), scale, style, dark);
        painter.drawPixmap(icon, pixmap, QRectF(pixmap.rect()));
    }

    QFont font = widget ? widget->font() : QFont();
    font.setPixelSize(kLabelPixelSize);
    const QFontMetricsF metrics(font);
    const QRectF label = labelRect(cell, metrics.height());
    painter.setFont(font);
    painter.setPen(FolderCellLook::resolve(look.label, kind, dark, palette));
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(DisplayName::oneLine(name), Qt::ElideMiddle, label.width()));
    painter.restore();
}
