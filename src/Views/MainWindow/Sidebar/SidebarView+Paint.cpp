/*
 * Draws the visible lines in viewport coordinates. paintEvent turns the exposed strip into a range
 * of lines; paintLine draws headers and separators itself and hands other kinds to paintRow, which
 * settles the look first and then lays chevron, icon, pin, title and focus ring over the
 * background. titleRect and elidedTitle also serve shownTitle, so the text reported for a row is
 * the text drawn. The picture caches have to be emptied when theme colours change, as their keys
 * name a tint but not the colour behind it.
 */
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/SettingsManager.h"
#include "App/Theme/NavRowLook.h"
#include "Utilities/DisplayName.h"
#include "Utilities/FolderIcon.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Pop/PopNavRowChrome.h"
#include "Views/MainWindow/Pop/PopSidebarSectionHeader.h"
#include "Views/MainWindow/Sidebar/SidebarRowMetrics.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// Painting: section headers, separators and rows (background, disclosure,
// icon, title, pin), from pixmaps cached per look.

using Token = LumvexTheme::Token;
using namespace SidebarRowMetrics;

namespace {

constexpr qreal kRowIconSide = 16;
// Space kept free at the right edge; titleRect and paintRow both subtract it, so the title's end
// and the pin line up.
constexpr qreal kTrailing = 6;
// Where a section's title begins within its row.
constexpr qreal kHeaderInset = 8;

} // namespace

// ---- painting ----

void SidebarView::setHoveredKeyForPicture(const QString& key)
{
    m_hoverKey = key;
    viewport()->update();
}

void SidebarView::setDropTargetKeyForPicture(const QString& key)
{
    setDropKey(key);
}

QFont SidebarView::titleFont(bool semibold) const
{
    QFont f = font();
    // 12.5 is a size in pixels at the logical resolution: at 96 dpi it gives 9.375 points. The max
    // keeps a reported 0 dpi from dividing by zero.
    f.setPointSizeF(12.5 * 72.0 / std::max(1, logicalDpiY()));
    f.setWeight(semibold ? QFont::Bold : QFont::Normal);
    return f;
}

QString SidebarView::elidedTitle(const QString& name, const QFont& font, bool semibold, qreal width)
{
    // Rows keep their width while the window resizes: measuring every title
    // at every paint was a good part of a resize step.
    ElidedTitles& cache = m_elidedTitles[semibold ? 1 : 0];
    if (cache.font != font || cache.texts.size() > 4096) {
        cache.font = font;
        cache.texts.clear();
    }
    const std::pair<QString, qreal> key(name, width);
    const auto it = cache.texts.constFind(key);
    if (it != cache.texts.constEnd())
        return *it;
    const QString shown = QFontMetricsF(font).elidedText(DisplayName::oneLine(name), Qt::ElideMiddle, width);
    cache.texts.insert(key, shown);
    return shown;
}

QString SidebarView::titleOf(const SidebarLine& line) const
{
    switch (line.kind) {
    case SidebarLine::Kind::folder: return m_rows[line.index].name;
    case SidebarLine::Kind::album: return m_albums[line.index].name;
    case SidebarLine::Kind::newAlbum: return Localization::text("新建相册…");
    case SidebarLine::Kind::thisPC: return Localization::text("此电脑");
    default: return QString();
    }
}

qreal SidebarView::iconX(const SidebarLine& line) const
{
    // Albums are never trees: their icons stand where the section's title
    // begins, the box for a disclosure left to their names.
    if (line.kind == SidebarLine::Kind::album || line.kind == SidebarLine::Kind::newAlbum)
        return SidebarLines::sidePadding
            + (m_style == SidebarStyle::pop ? PopSidebarSectionHeader::leadingPadding : kHeaderInset);
    const SidebarRow* row = line.kind == SidebarLine::Kind::folder ? &m_rows[line.index] : nullptr;
    return disclosureX(row ? row->depth : 0) + kDisclosureWidth + kGap;
}

QRectF SidebarView::titleRect(const SidebarLine& line) const
{
    const QRectF rect = rowRect(line);
    const SidebarRow* row = line.kind == SidebarLine::Kind::folder ? &m_rows[line.index] : nullptr;
    // After the icon; before the pin.
    const qreal x = iconX(line) + kRowIconSide + kGap + 2;
    qreal right = rect.right() - kTrailing;
    if (row && row->isPinnedRoot())
        right -= 10 + kGap;
    // A narrow sidebar or a deep indent can put x beyond right; the width then becomes 0 rather
    // than negative.
    return QRectF(x, rect.top(), std::max<qreal>(0, right - x), rect.height());
}

bool SidebarView::isSemiboldLine(int index) const
{
    // Must ask for the look with the same three flags as paintRow: the weight picks the font and
    // the cache, and a different answer would make shownTitle measure a text that isn't the one
    // drawn.
    const bool selected = isSelectedLine(index);
    const QString key = keyOf(index);
    if (m_style == SidebarStyle::pop)
        return PopNavRowChrome(selected, key == m_hoverKey, key == m_dropKey).look().semibold;
    return NavRowLook::decide(m_style, selected, key == m_hoverKey, key == m_dropKey).semibold;
}

QString SidebarView::shownTitle(int line)
{
    if (line < 0 || line >= m_lines.lines().size())
        return QString();
    const SidebarLine& l = m_lines.lines()[line];
    const bool semibold = isSemiboldLine(line);
    return elidedTitle(titleOf(l), titleFont(semibold), semibold, titleRect(l).width());
}

QPixmap SidebarView::symbolPixmap(const QString& name, std::optional<Token> tint, QSize size, const QColor& forced)
{
    const qreal dpr = devicePixelRatioF();
    // A missing tint is stored as -1, and a missing forced colour as 0 with a flag beside it,
    // since fully transparent black is a valid colour with the value 0. Of the size just the width
    // is in the key, so sizes have to be square, like the 9 by 9 of the chevron.
    const PixmapKey key{name, tint ? int(*tint) : -1, size.width(), dpr, forced.isValid() ? forced.rgba() : 0,
                        forced.isValid()};
    auto it = m_pixmaps.constFind(key);
    if (it != m_pixmaps.constEnd())
        return *it;
    QPixmap pixmap = Symbols::icon(name, tint).pixmap(size, dpr);
    if (forced.isValid())
        pixmap = PopNavRowChrome::silhouette(pixmap, forced);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

QPixmap SidebarView::folderPixmap(const QColor& forced)
{
    const qreal dpr = devicePixelRatioF();
    const bool dark = LumvexTheme::isDark(palette());
    // No symbol is named with a leading '|'.
    const PixmapKey key{QStringLiteral("|folder"), int(m_settings.folderColorStyle()), dark ? 1 : 0, dpr,
                        forced.isValid() ? forced.rgba() : 0, forced.isValid()};
    auto it = m_pixmaps.constFind(key);
    if (it != m_pixmaps.constEnd())
        return *it;
    QPixmap pixmap = QPixmap::fromImage(FolderIcon::render(kRowIconSide, m_settings.folderColorStyle(), dark, dpr));
    pixmap.setDevicePixelRatio(dpr);
    if (forced.isValid())
        pixmap = PopNavRowChrome::silhouette(pixmap, forced);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

void SidebarView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    // Line positions are in content coordinates, so the scroll value is added. QRect::bottom is
    // the last row of pixels, hence the 1 below: scrolled by 100, a strip 600 high from 0 covers
    // 100 to 700.
    const qreal top = verticalScrollBar()->value() + event->rect().top();
    const qreal bottom = verticalScrollBar()->value() + event->rect().bottom() + 1;
    const QList<SidebarLine>& lines = m_lines.lines();
    // Found once per paint instead of in each row, since the search walks the lines comparing
    // keys. -1 matches no line, so without focus there is no ring.
    m_paintKeyboardLine = hasFocus() ? keyboardLine() : -1;
    for (int i = m_lines.firstFrom(top); i < lines.size() && lines[i].top < bottom; ++i)
        paintLine(p, lines[i], i);
}

void SidebarView::paintLine(QPainter& p, const SidebarLine& line, int index)
{
    const QRectF rect = rowRect(line);
    switch (line.kind) {
    case SidebarLine::Kind::header: {
        if (m_style == SidebarStyle::pop) {
            PopSidebarSectionHeader::paint(p, rect, line.title, PopSidebarSectionHeader::font(font(), logicalDpiY()));
            break;
        }
        QFont f = font();
        f.setPointSizeF(10.5 * 72.0 / std::max(1, logicalDpiY()));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ThemeColor::color(Token::textSecondary, this));
        // The inset of 10 above and 3 below puts the title low in its line, nearer the rows it
        // heads.
        p.drawText(rect.adjusted(kHeaderInset, 10, 0, -3), Qt::AlignLeft | Qt::AlignVCenter, line.title);
        break;
    }
    case SidebarLine::Kind::separator: {
        const qreal y = std::floor(rect.top() + 6) + 0.5;
        p.setPen(QPen(ThemeColor::color(Token::line, this), 1));
        p.drawLine(QPointF(rect.left() + 6, y), QPointF(rect.right() - 6, y));
        break;
    }
    default:
        paintRow(p, line, index);
        break;
    }
}

void SidebarView::paintRow(QPainter& p, const SidebarLine& line, int index)
{
    const QRectF rect = rowRect(line);
    const QString key = keyOf(index);
    const bool selected = isSelectedLine(index);
    const bool hovered = key == m_hoverKey;
    const bool dropTargeted = key == m_dropKey;
    const QColor accent = ThemeColor::color(Token::accent, this);
    // Pop draws all of the content in one colour; the others in their own.
    QColor content;
    bool semibold = false;
    if (m_style == SidebarStyle::pop) {
        const PopNavRowChrome chrome(selected, hovered, dropTargeted);
        chrome.paintBackground(p, rect, LumvexTheme::isDark(palette()));
        // The other branch leaves content invalid, which tells the pixmap functions to keep their
        // own tints and gives the title the primary text colour.
        content = chrome.contentColor(accent);
        semibold = chrome.look().semibold;
    } else {
        const NavRowLook look = NavRowLook::decide(m_style, selected, hovered, dropTargeted);
        semibold = look.semibold;
        // Background shape over the whole row, indent included.
        QPainterPath shape;
        shape.addRoundedRect(rect, look.cornerRadius, look.cornerRadius);
        if (look.shadow)
            p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 20));
        if (look.fill == NavRowLook::Fill::token)
            p.fillPath(shape, PaintShapes::withOpacity(ThemeColor::color(*look.fillToken, this), look.fillOpacity));
        if (look.outline) {
            QPainterPath inner;
            // A pen of 1.5 reaches 0.75 to either side of its path; the inset by that much keeps
            // the outline inside the row, and the radius shrinks with it.
            const QRectF in = rect.adjusted(0.75, 0.75, -0.75, -0.75);
            inner.addRoundedRect(in, look.cornerRadius - 0.75, look.cornerRadius - 0.75);
            p.strokePath(inner, QPen(accent, 1.5));
        }
        if (look.selectionCapsule) {
            const QRectF mark(rect.left(), rect.center().y() - 7, 3, 14);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(mark, 1.5, 1.5);
            p.setBrush(Qt::NoBrush);
        }
    }

    // Content: indent, disclosure box, icon, title, pin.
    const QColor text = content.isValid() ? content : ThemeColor::color(Token::textPrimary, this);

    const SidebarRow* row = line.kind == SidebarLine::Kind::folder ? &m_rows[line.index] : nullptr;
    const int depth = row ? row->depth : 0;
    const qreal cy = rect.center().y();
    qreal x = disclosureX(depth);
    if (hasDisclosure(index)) {
        const QPixmap chevron = symbolPixmap(isExpandedLine(index) ? QStringLiteral("chevron.down")
                                                                   : QStringLiteral("chevron.right"),
                                             Token::textSecondary, QSize(9, 9), content);
        p.drawPixmap(QPointF(x + (kDisclosureWidth - 9) / 2, cy - 4.5), chevron);
    }
    x = iconX(line);

    const QRectF iconRect(x, cy - kRowIconSide / 2, kRowIconSide, kRowIconSide);
    QString symbol;
    std::optional<Token> tint;
    switch (line.kind) {
    case SidebarLine::Kind::folder:
        symbol = row->symbol;
        tint = row->tint;
        break;
    case SidebarLine::Kind::album:
        symbol = QStringLiteral("photo.on.rectangle");
        tint = Token::systemPink;
        break;
    case SidebarLine::Kind::newAlbum:
        symbol = QStringLiteral("plus.circle");
        tint = Token::textSecondary;
        break;
    case SidebarLine::Kind::thisPC:
        symbol = QStringLiteral("desktopcomputer");
        tint = Token::textSecondary;
        break;
    default:
        break;
    }
    // A folder without a symbol of its own gets the drawn folder icon at the full 16 pixels;
    // symbols are 14 and move in by 1 to share its centre.
    if (symbol.isEmpty()) {
        p.drawPixmap(iconRect.topLeft(), folderPixmap(content));
    } else {
        p.drawPixmap(iconRect.adjusted(1, 1, -1, -1).topLeft(), symbolPixmap(symbol, tint, QSize(14, 14), content));
    }
    qreal right = rect.right() - kTrailing;
    if (row && row->isPinnedRoot()) {
        const QPixmap pin = symbolPixmap(QStringLiteral("pin.fill"), Token::tertiaryText, QSize(10, 10), content);
        // Turned once per colour: a turned blit is a transformed fill, handed
        // to Qt's fill threads on every row that shows a pin.
        constexpr qreal reach = 8; // past the turned square's half diagonal
        // The canvas is 16 square with the pin's centre in its middle, 5 left of the right limit.
        // Half the diagonal of a 10 pixel square is about 7.07, so a reach of 8 clips no corner.
        // The pixmap's cacheKey makes a new colour a new entry.
        m_turnedPins.draw(p, QPointF(right - 5 - reach, cy - reach), QSizeF(2 * reach, 2 * reach),
                          "pin|" + QByteArray::number(pin.cacheKey()), [&](QPainter& q) {
                              q.translate(reach, reach);
                              q.rotate(45);
                              q.drawPixmap(QPointF(-5, -5), pin);
                          });
    }
    const QFont f = titleFont(semibold);
    p.setFont(f);
    p.setPen(text);
    const QRectF box = titleRect(line);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               elidedTitle(titleOf(line), f, semibold, box.width()));
    // Drawn last, so nothing in the row covers the ring. Its radius follows the style: 5 for
    // classic, half the row's height otherwise.
    if (index == m_paintKeyboardLine)
        FocusRing::paint(p, this, rect, m_style == SidebarStyle::classic ? 5 : rect.height() / 2);
}
