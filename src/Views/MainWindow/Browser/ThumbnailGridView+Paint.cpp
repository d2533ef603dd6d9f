#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "App/Theme/FolderCellLook.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/PopPalette.h"
#include "App/Theme/ThumbnailCellLook.h"
#include "Utilities/DisplayName.h"
#include "Utilities/FolderIcon.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ShadowCache.h"
#include "Views/Common/Symbols.h"
#include "Views/MainWindow/Browser/ThumbnailGridPainting.h"
#include "Views/MainWindow/Pop/PopCellStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Painting: plates, images, names and folder tiles, drawn from caches made
// once per look and size.

using ThumbnailGridPainting::paintedKind;
using ThumbnailGridPainting::thumbnailSquare;

namespace {

QFont nameFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

QRectF nameRect(const QRectF& frame, double pixelSize)
{
    const QRectF square = thumbnailSquare(frame);
    const double inset = ThumbnailCellLook::labelInset;
    const double top = square.bottom() + ThumbnailCellLook::labelGap;
    return {frame.left() + inset, top, frame.width() - 2 * inset,
            std::max(0.0, std::min(pixelSize * 1.5, frame.bottom() - inset - top))};
}

using BandedPainting::drawInBands;

// A look's cell shadow, blurred once per size, look and ratio: scrolling
// blits it instead of stretching nine pieces per cell.
QPixmap cellShadow(const QSizeF& size, double cornerRadius, const ThumbnailCellLook::Shadow& shadow, qreal dpr,
                   int reach)
{
    struct Key {
        double w, h, radius, blur, dx, dy, dpr;
        QRgb color;
        bool operator==(const Key&) const = default;
    };
    static QList<QPair<Key, QPixmap>> cache;
    const Key key{size.width(), size.height(), cornerRadius, shadow.radius, shadow.offset.x(), shadow.offset.y(),
                  dpr, shadow.color.rgba()};
    for (const auto& [k, pixmap] : std::as_const(cache)) {
        if (k == key)
            return pixmap;
    }
    const QSizeF whole(size.width() + 2 * reach, size.height() + 2 * reach);
    QPixmap pixmap((whole * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        ShadowCache::paint(p, QRectF(QPointF(reach, reach), size), cornerRadius, shadow.radius, shadow.color,
                           shadow.offset);
    }
    if (cache.size() > 16)
        cache.removeFirst();
    cache.append({key, pixmap});
    return pixmap;
}

// Draws `pixmap` with its top left at `at` (its own pixel ratio maps it to
// the device) except `hole` (logical, from `at`), which an opaque plate
// covers next: blending the shadow under it would be thrown away.
void drawAroundInBands(QPainter& painter, QPoint at, const QPixmap& pixmap, const QRect& hole)
{
    const qreal dpr = pixmap.devicePixelRatio();
    const QRect all(0, 0, pixmap.width(), pixmap.height());
    // In device pixels, only those the hole covers wholly.
    const QRect gap = QRect(QPoint(int(std::ceil(hole.left() * dpr)), int(std::ceil(hole.top() * dpr))),
                            QPoint(int(std::floor((hole.right() + 1) * dpr)) - 1,
                                   int(std::floor((hole.bottom() + 1) * dpr)) - 1))
                      & all;
    if (gap.isEmpty()) {
        drawInBands(painter, at, pixmap);
        return;
    }
    const QRect parts[] = {
        QRect(0, 0, all.width(), gap.top()),
        QRect(0, gap.bottom() + 1, all.width(), all.height() - gap.bottom() - 1),
        QRect(0, gap.top(), gap.left(), gap.height()),
        QRect(gap.right() + 1, gap.top(), all.width() - gap.right() - 1, gap.height()),
    };
    for (const QRect& part : parts) {
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); y += BandedPainting::bandRows) {
            const QRect source(part.left(), y, part.width(), std::min(BandedPainting::bandRows, part.bottom() + 1 - y));
            painter.drawPixmap(QRectF(at.x() + source.left() / dpr, at.y() + source.top() / dpr, source.width() / dpr,
                                      source.height() / dpr),
                               pixmap, source);
        }
    }
}

} // namespace

QString ThumbnailGridView::elidedName(const QString& name) const
{
    // Made once: a fresh font per name costs a font-engine lookup each time.
    if (!m_nameMetrics)
        m_nameMetrics.emplace(nameFont(ThumbnailCellLook().nameSize, QFont::DemiBold));
    const double width = layout().itemWidth() - 2 * ThumbnailCellLook::labelInset;
    return m_nameMetrics->elidedText(DisplayName::oneLine(name), Qt::ElideMiddle, width);
}

// ---- painting ----

QPixmap ThumbnailGridView::symbol(const QString& name, const QColor& color, int side) const
{
    const qreal dpr = devicePixelRatioF();
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb) + QLatin1Char('/')
                        + QString::number(side) + QLatin1Char('/') + QString::number(dpr);
    if (const auto it = m_symbols.constFind(key); it != m_symbols.cend())
        return *it;
    QPixmap pixmap = Symbols::icon(name).pixmap(QSize(side, side), dpr);
    {
        QPainter p(&pixmap);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(), pixmap.size() / pixmap.devicePixelRatio()), color);
    }
    if (m_symbols.size() > 64)
        m_symbols.clear();
    m_symbols.insert(key, pixmap);
    return pixmap;
}

QPixmap ThumbnailGridView::plate(const QSizeF& size, const QColor& fill, const QColor& border, double borderWidth,
                                 double radius, const QRectF& square, const QColor& squareFill,
                                 double squareRadius) const
{
    const qreal dpr = devicePixelRatioF();
    const PlateKey key{size.width(), size.height(), fill.rgba(),   border.rgba(), borderWidth,
                       radius,       square.width(), squareFill.rgba(), squareRadius, dpr};
    if (const auto it = m_plates.constFind(key); it != m_plates.cend())
        return *it;
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(QPointF(), size).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                                            -borderWidth / 2);
        p.setPen(borderWidth > 0 && border.alpha() > 0 ? QPen(border, borderWidth) : Qt::NoPen);
        p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, radius, radius);
        if (!square.isEmpty() && squareFill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(squareFill);
            p.drawRoundedRect(square, squareRadius, squareRadius);
        }
    }
    if (m_plates.size() > 64)
        m_plates.clear();
    m_plates.insert(key, pixmap);
    return pixmap;
}

void ThumbnailGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // No smooth pixmap transform: thumbnails, plates and symbols are made at
    // device pixels and drawn at whole pixels, and with the hint the raster
    // engine blends every image row by row, splitting tall ones over the
    // global thread pool and waiting for it.
    const GridLayout grid = layout();
    const QRect exposed = event->rect();
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QWidget* shell = window();
        const ThemeKind kind = LumvexTheme::activeKind();
        const QBrush background = kind == ThemeKind::classic
                                      ? shell->palette().brush(shell->backgroundRole())
                                      : QBrush(ThumbnailGridPainting::opaqueGround(kind, LumvexTheme::isDark(palette()), palette())
                                                   .value_or(Qt::transparent));
        for (const QRect& r : event->region())
            BandedPainting::fillInBands(painter, r, background, devicePixelRatioF());
    }
    const int reach = cellOverdraw();
    const GridLayout::Range range =
        grid.visibleRange(top() + exposed.top() - reach, exposed.height() + 2 * reach, m_rules.count());
    painter.translate(0, -top());
    for (int index = range.first; index < range.end; ++index) {
        const QRectF frame = grid.frame(index);
        const auto it = m_cells.find(index);
        const Cell* cell = it == m_cells.end() ? nullptr : &it->second;
        if (m_rules.isFolder(index))
            paintFolder(painter, index, frame, cell);
        else
            paintFile(painter, index, frame, cell);
    }
    // The item the keys act on while they are the grid's; none before a key
    // or a click makes one (the grid with the keys is no item).
    m_ringAt = ringItem();
    if (m_ringAt && *m_ringAt >= range.first && *m_ringAt < range.end)
        FocusRing::paint(painter, this, grid.frame(*m_ringAt), 8);
    if (m_bandOrigin && !m_band.isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        QColor edge = fill;
        fill.setAlphaF(0.2f);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRect(m_band.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void ThumbnailGridView::paintFolder(QPainter& painter, int index, const QRectF& frame, const Cell* cell)
{
    // A look that replaces the icon needs the theme's decoration; without
    // one the folder keeps the standard look.
    ThemeKind kind = paintedKind();
    if (FolderCellLook::replacesIcon(kind) && !m_decorate)
        kind = ThemeKind::classic;
    const bool dark = LumvexTheme::isDark(palette());
    if (kind == ThemeKind::pop) {
        paintPopFolder(painter, index, frame, cell);
        return;
    }
    const FolderCellLook::Look look = FolderCellLook::look(kind, m_selection.contains(index),
                                                           m_dropMark == index, m_hovered == index);
    const QColor fill = look.background ? FolderCellLook::resolve(*look.background, kind, dark, palette())
                                        : QColor(Qt::transparent);
    const QColor border = look.border ? FolderCellLook::resolve(*look.border, kind, dark, palette())
                                      : QColor(Qt::transparent);
    // A resting folder often has no plate at all: blending a clear one over
    // every cell costs as much as a drawn one.
    const bool bordered = look.border && look.borderWidth > 0 && border.alpha() > 0;
    if (fill.alpha() > 0 || bordered)
        drawInBands(painter, frame.topLeft().toPoint(),
                    plate(frame.size(), fill, border, look.border ? look.borderWidth : 0, look.cornerRadius, {},
                          Qt::transparent, 0));

    const QRectF square = thumbnailSquare(frame);
    if (look.replacesIcon) {
        // Cells exist for every row shown; a bare overdraw row draws no icon.
        if (cell && cell->decoration)
            cell->decoration->paint(painter, square, dark);
    } else {
        const double iconSide = square.width() * 0.72;
        // One kept picture per size, placed on whole device pixels so the
        // blit does not resample it.
        const qreal ratio = devicePixelRatioF();
        const QImage icon = FolderIcon::rendered(iconSide, m_inputs.folderStyle, dark, ratio);
        const QPointF corner(square.center().x() - iconSide / 2, square.center().y() - iconSide / 2);
        painter.drawImage(QPointF(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio),
                          icon);
    }
    const double size = look.labelSize;
    painter.setFont(nameFont(size, look.labelWeight));
    painter.setPen(FolderCellLook::resolve(look.label, kind, dark, palette()));
    const QString name = cell ? cell->name : elidedName(DisplayName::of(m_rules.folderAt(index).value_or(QString())));
    drawName(painter, nameRect(frame, size), name, cell);
}

void ThumbnailGridView::paintPopFolder(QPainter& painter, int index, const QRectF& frame, const Cell* cell)
{
    const bool dark = LumvexTheme::isDark(palette());
    const QString folder = m_rules.folderAt(index).value_or(QString());
    // The card's colour comes from the whole name, never the elided one.
    const QString fullName = cell ? cell->name : DisplayName::oneLine(DisplayName::of(folder));
    const FolderCellLook::PopLook look = FolderCellLook::popLook(
        fullName, m_selection.contains(index), m_dropMark == index, m_hovered == index, dark, palette());
    const QRectF square = thumbnailSquare(frame).translated(-frame.topLeft());
    const double iconSide = square.width() * 0.72;
    const QRectF icon(square.center().x() - iconSide / 2, square.center().y() - iconSide / 2, iconSide, iconSide);
    PopCellStyle::drawBase(painter, frame,
                           {frame.size(), look.plate, look.card, {}, {}, 0, devicePixelRatioF(),
                            PopCellStyle::Base::Icon{icon, m_inputs.folderStyle, dark}});
    const double size = ThumbnailCellLook().nameSize;
    painter.setFont(nameFont(size, look.labelWeight));
    painter.setPen(look.label);
    drawName(painter, nameRect(frame, size), cell ? cell->name : elidedName(fullName), cell);
    if (look.tag)
        PopCellStyle::drawTurnedTag(painter, frame, *look.tag, devicePixelRatioF());
}

void ThumbnailGridView::paintFile(QPainter& painter, int index, const QRectF& frame, const Cell* cell)
{
    const bool selected = m_selection.contains(index);
    const ThumbnailCellLook look =
        ThumbnailCellLook::make(paintedKind(), selected, LumvexTheme::isDark(palette()), palette());
    const QRectF square = thumbnailSquare(frame);
    if (look.shadow) {
        const int reach = ThumbnailGridPainting::overdraw(look);
        const QPoint at = (frame.topLeft() - QPointF(reach, reach)).toPoint();
        const QPixmap shadow = cellShadow(frame.size(), look.cornerRadius, *look.shadow, devicePixelRatioF(), reach);
        if (look.background.alpha() == 255 && !look.plate && !look.card) {
            // The opaque plate hides the shadow but for its rim: away from
            // its rounded corners and its antialiased edge.
            const int corner = int(std::ceil(look.cornerRadius)) + 1;
            const QPoint plateAt = frame.topLeft().toPoint() - at;
            drawAroundInBands(painter, at, shadow,
                              QRect(plateAt.x() + 1, plateAt.y() + corner, int(frame.width()) - 2,
                                    int(frame.height()) - 2 * corner));
        } else {
            drawInBands(painter, at, shadow);
        }
    }
    if (look.plate && look.card) {
        // Pop: plate, card and the square under the thumbnail in one image; the tag comes last.
        PopCellStyle::drawBase(painter, frame,
                               {frame.size(), *look.plate, *look.card, square.translated(-frame.topLeft()),
                                look.thumbnailBackground, look.thumbnailRadius, devicePixelRatioF()});
    } else {
        // Whole pixels: a fractional position would resample every blit.
        drawInBands(painter, frame.topLeft().toPoint(),
                    plate(frame.size(), look.background, look.borderColor, look.borderWidth, look.cornerRadius,
                          square.translated(-frame.topLeft()), look.thumbnailBackground, look.thumbnailRadius));
    }
    const CellImage shown = cell ? cell->image : CellImage::Placeholder;
    if (shown == CellImage::Thumbnail) {
        const QSizeF size = QSizeF(cell->thumbnail.size()) / cell->thumbnail.devicePixelRatio();
        // Drawn at a point, so the image's own pixel ratio maps it 1:1 to the device.
        const QPoint target =
            QPointF(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2).toPoint();
        if (cell->rounded == look.thumbnailRadius) {
            drawInBands(painter, target, cell->thumbnail);
        } else {
            // Rounded for another theme: clip until the cell is made again.
            QPainterPath clip;
            clip.addRoundedRect(square, look.thumbnailRadius, look.thumbnailRadius);
            painter.save();
            painter.setClipPath(clip, Qt::IntersectClip);
            drawInBands(painter, target, cell->thumbnail);
            painter.restore();
        }
    } else {
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(0.35f);
        const int side = int(square.width() * 0.4);
        const QString name = shown == CellImage::Failure ? QStringLiteral("questionmark.square.dashed")
                                                          : QStringLiteral("photo");
        painter.drawPixmap(QPointF(square.center().x() - side / 2.0, square.center().y() - side / 2.0).toPoint(),
                           symbol(name, ink, side));
    }
    if (look.thumbnailBorderWidth > 0) {
        painter.setPen(QPen(look.thumbnailBorderColor, look.thumbnailBorderWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = look.thumbnailBorderWidth / 2;
        painter.drawRoundedRect(square.adjusted(half, half, -half, -half), look.thumbnailRadius,
                                look.thumbnailRadius);
    }
    if (look.showsBadge && selected) {
        const double s = ThumbnailCellLook::badgeSize;
        // Whole pixels, so the symbol drawn on the disc stays sharp.
        const QRectF badge(QPointF(square.left() + ThumbnailCellLook::badgeInset,
                                   square.top() + ThumbnailCellLook::badgeInset)
                               .toPoint(),
                           QSizeF(s, s));
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.badgeMark);
        painter.drawEllipse(badge.adjusted(2, 2, -2, -2));
        painter.drawPixmap(badge.topLeft().toPoint(), symbol(QStringLiteral("checkmark.circle.fill"), look.badgeDisc, int(s)));
    }
    painter.setFont(nameFont(look.nameSize, look.nameWeight));
    painter.setPen(look.nameColor);
    const ImageRecord* record = m_rules.fileAt(index);
    const QString name = cell ? cell->name : elidedName(record ? record->filename : QString());
    drawName(painter, nameRect(frame, look.nameSize), name, cell);
    if (look.tag)
        PopCellStyle::drawTurnedTag(painter, frame, *look.tag, devicePixelRatioF());
}

void ThumbnailGridView::drawName(QPainter& painter, const QRectF& rect, const QString& name, const Cell* cell)
{
    // A laid-out name per cell: shaping every name on every frame is the
    // costliest part of a paint. A cell's name comes whole and is elided
    // here, so a name that fits is shaped once.
    if (cell) {
        if (cell->nameFont != painter.font() || cell->nameWidth != rect.width()) {
            // Without the scroll offset: drawStaticText leaves translations
            // out of its comparison, and any other difference lays the text
            // out again.
            const QTransform t = painter.transform();
            const QTransform shape(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0, 0, t.m33());
            const auto layOut = [&](const QString& text) {
                cell->nameText.setTextFormat(Qt::PlainText);
                cell->nameText.setText(text);
                cell->nameText.prepare(shape, painter.font());
            };
            layOut(name);
            if (cell->nameText.size().width() > rect.width())
                layOut(QFontMetricsF(painter.font()).elidedText(name, Qt::ElideMiddle, rect.width()));
            cell->nameFont = painter.font();
            cell->nameWidth = rect.width();
        }
        const QSizeF size = cell->nameText.size();
        if (size.height() <= rect.height() && size.width() <= rect.width()) {
            painter.drawStaticText(QPointF(rect.center().x() - size.width() / 2, rect.top()), cell->nameText);
            return;
        }
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, cell->nameText.text());
        return;
    }
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, name);
}

void ThumbnailGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_nameMetrics.reset();
    } else if (event->type() == QEvent::PaletteChange) {
        m_symbols.clear();
        m_plates.clear();
        viewport()->update();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        setHovered(std::nullopt);
    }
}
